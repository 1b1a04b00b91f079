#pragma once
// Paths cleaned by their text alone, without asking the disk: what a link target or a
// repository named relative to a book resolves to before any file is read.
#include <filesystem>
#include <string_view>

namespace zenip::fs {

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

}  // namespace zenip::fs
