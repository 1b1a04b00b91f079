#pragma once
// The merge of a save against the text of a file on disk. The pages hold a page's
// text with "\n" line ends (a browser's text field makes them so), while the file may
// have "\r\n": compared byte for byte every line would differ, and the human's side
// would replace the agent's edit as one clash. So the three texts are compared with
// their line ends made alike, and the merged text takes the file's line ends.
#include <string>
#include <string_view>

#include "merge/merge.hpp"

namespace zenip::merge {

// Every "\r\n" made "\n"; a lone "\r" stays.
std::string with_lf_line_ends(std::string_view text);

// Every line end made "\r\n": a bare "\n" gets its "\r", a "\r\n" stays.
std::string with_crlf_line_ends(std::string_view text);

// `merge_texts` of the text the save started from, the text it wants written and the
// text now on disk. When the three texts end their lines alike (all with "\n", all
// with "\r\n", or the same mix) they merge byte for byte; otherwise they merge with
// every "\r\n" made "\n", and the merged text and its clashes get "\r\n" throughout
// when the text on disk holds one anywhere, "\n" otherwise.
MergeResult merge_file_texts(std::string_view base, std::string_view ours, std::string_view on_disk,
                             bool prefer_theirs);

}  // namespace zenip::merge
