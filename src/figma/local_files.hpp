#pragma once
// The files a Figma block reads beside its page: the export and its pictures. A block
// is written by an agent, so what it names is outside input: a path is resolved (links
// followed) and read only when it is a regular file inside the book's folder and no
// larger than its limit. Anything else reads as missing.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::figma {

inline constexpr std::size_t export_size_limit = 8u << 20;    // an exported component's HTML
inline constexpr std::size_t picture_size_limit = 32u << 20;  // one picture it shows

// `relative` joined to `base` (an absolute one stands for itself), read whole when it
// resolves inside `root` to a regular file of at most `limit` bytes.
std::optional<std::string> read_book_file(const std::filesystem::path& root, const std::filesystem::path& base,
                                          std::string_view relative, std::size_t limit);

// The MIME type of a picture by its extension ("png", "svg", ... ignoring ASCII
// case); "application/octet-stream" for no extension or an unknown one.
std::string_view picture_type(std::string_view file_name);

}  // namespace zenip::figma
