#pragma once
// The pieces every peek shares, on disk or at a commit: folder listings (folders first,
// then by lower-cased name, at most 2000 entries), the chain of folders shown above a
// file, the text-or-binary rule and the refusal of private environment files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/documents/peek.hpp"
#include "project/project.hpp"

namespace zenip::server::peek {

inline constexpr std::size_t listing_limit = 2000;
inline constexpr std::uint64_t large_file_bytes = 1'048'576;  // larger files are not read
inline constexpr std::size_t binary_probe_bytes = 8000;

// Sorts the entries and keeps the first 2000, counting the rest in `more`.
model::FolderListing make_listing(const std::filesystem::path& dir, std::vector<model::FolderEntry> entries);

// The folder's entries from the file system.
model::FolderListing list_disk_folder(const std::filesystem::path& dir);

// A folder: itself. A file: its ancestors inside the project root, root first.
std::vector<std::filesystem::path> peek_folder_chain(const project::Project& project,
                                                     const std::filesystem::path& path, bool is_folder);

// "binary" when a NUL byte is among the first 8000 bytes or the bytes are not UTF-8.
bool is_binary_content(std::string_view bytes);

// The file name, ASCII lower-cased, ends with ".private.env.json".
bool is_private_env_file(const std::filesystem::path& path);
// Fails with "zenip does not show http-client.private.env.json, it holds secrets" for one.
void refuse_private_env_file(const std::filesystem::path& path);

}  // namespace zenip::server::peek
