#pragma once
// Paths and names as the book reads them without asking the disk: a path cleaned of
// "." and ".." by its text alone (core/lexical_path.hpp), and the title a page gets
// from its file name.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/lexical_path.hpp"

namespace zenip::book {

// The lexical paths of core/lexical_path.hpp, by the names the book has always used.
using zenip::fs::is_lexically_plain;
using zenip::fs::normalize_lexically;
using zenip::fs::same_path;

// The title of a page or folder without one of its own: a leading run of digits, "-",
// "." and "_" dropped (unless it is the whole name), "-" and "_" made spaces, the first
// letter upper-cased. "03-design-notes" gives "Design notes".
std::string page_title_from_file_name(std::string_view stem);

}  // namespace zenip::book
