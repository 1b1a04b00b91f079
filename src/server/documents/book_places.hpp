#pragma once
// Where a write into a book really lands. A folder of a book may be a symbolic link
// (the page list shows what it leads to), but the server writes only inside the
// book's real folder: a page, folder or picture whose target resolves elsewhere is
// refused.
#include <filesystem>

namespace zenip::server {

// The real place of `path`: links on the way resolved, a part that does not exist yet
// kept as written. Fails with "<path> lies outside the book" when that place is not
// the real folder of `root` or below it.
std::filesystem::path real_place_in_book(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace zenip::server
