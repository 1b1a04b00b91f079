#pragma once
// FNV-1a, 64-bit, over bytes that come in pieces: the hash of a file read piece by
// piece, never held whole. text::fnv1a64 (core/text.hpp) is the one-piece form.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zenip::text {

inline constexpr std::uint64_t fnv1a64_basis = 0xcbf29ce484222325ULL;
// fnv1a64(a + b) == fnv1a64_continue(fnv1a64(a), b).
std::uint64_t fnv1a64_continue(std::uint64_t hash, std::string_view bytes);

}  // namespace zenip::text

namespace zenip::fs {

// The hash of a regular file's bytes; nothing for what read_regular_file (core/fs.hpp)
// refuses: a FIFO, a device, a folder, a missing or unreadable path.
std::optional<std::uint64_t> fnv1a64_of_regular_file(const std::filesystem::path& path);

}  // namespace zenip::fs
