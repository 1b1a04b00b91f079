#pragma once
// The opencode plugin zenip writes as zenip.js: a fixed template built into the
// program with the program's path put in as a JavaScript string literal. The same
// path gives the same bytes every time, so installation can compare byte for byte.
#include <string>
#include <string_view>

namespace zenip::integrations {

// A double-quoted JavaScript string: \ and " escaped; NUL, tab, CR and LF as \0, \t,
// \r, \n; other characters that are not printable, and combining marks, as \u{hex};
// everything else unchanged.
std::string js_string_literal(std::string_view text);

// The plugin file's content for a program at `program`.
std::string opencode_plugin_text(std::string_view program);

}  // namespace zenip::integrations
