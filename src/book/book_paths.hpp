#pragma once
// Paths and names as the book reads them without asking the disk: a path cleaned of
// "." and ".." by its text alone, and the title a page gets from its file name.
#include <filesystem>
#include <string>
#include <string_view>

namespace zenip::book {

// "." components dropped; ".." removes the component before it and is dropped when
// there is none (at the start of a relative path, or right after the root). Links are
// not followed.
std::filesystem::path normalize_lexically(const std::filesystem::path& path);

// Whether a path's text is already as normalize_lexically and lexically_normal give it:
// names joined by single "/" (one may lead), none empty, "." or "..". Most link
// targets and page folders are, and skip the work on their components.
bool is_lexically_plain(std::string_view text);

// Whether two paths have the same components.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The title of a page or folder without one of its own: a leading run of digits, "-",
// "." and "_" dropped (unless it is the whole name), "-" and "_" made spaces, the first
// letter upper-cased. "03-design-notes" gives "Design notes".
std::string page_title_from_file_name(std::string_view stem);

}  // namespace zenip::book
