#pragma once
// How the loader reads the files a book is made of, and the one hash it fingerprints
// them with.
//
// Only regular files are read: a page or an embedded file that names a FIFO or a
// device would otherwise block the loader or never end, so such a file reads as not
// readable. The open never blocks, and the kind is checked again on the open file in
// case the path was swapped in between.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::book {

// Embedded files count only up to this size (2 MiB; a file of exactly this size counts).
inline constexpr std::uint64_t embedded_file_limit = 2097152;

// Page files larger than this (16 MiB) are not read: each renders as one warning block.
inline constexpr std::uint64_t page_file_limit = 16777216;

// For a regular file larger than page_file_limit, the warning its page shows instead of
// its text: "<path> is larger than zenip shows (16777216 bytes)"; none otherwise.
std::optional<std::string> oversized_page_warning(const std::filesystem::path& path);

// What a read of a page file found of the file, as `fstat` of the file it opened (or the
// stat before it) gives it: whoever read the page needs no other look at the file for
// its kind, size or mark.
struct OpenedFile {
  bool regular = false;
  std::uint64_t size = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::int64_t changed = 0;
};

// The warning of oversized_page_warning for the file a read opened; none when it is no
// regular file or no larger than page_file_limit.
std::optional<std::string> oversized_page_warning(const std::filesystem::path& path, const OpenedFile& opened);

// The bytes of a regular file of at most `limit` bytes; none for anything else, for a
// file that cannot be read, and for one larger than the limit (also when it grew while
// it was read).
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// A regular file of at most page_file_limit bytes read as UTF-8 text; none when it
// cannot be read, is larger or is no UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path);
// The same, telling what it found of the file in `opened`: the open file's status, or the
// stat's of a file it did not open for its kind or size (left alone when there is none).
std::optional<std::string> read_text_file(const std::filesystem::path& path, std::optional<OpenedFile>& opened);

// The same of a path that a stat has just found to be a regular file, as the loader's
// marks do: the path is not looked up again before the open (the open file's kind is
// still checked).
std::optional<std::string> read_text_file_seen_regular(const std::filesystem::path& path);
std::optional<std::string> read_text_file_seen_regular(const std::filesystem::path& path,
                                                       std::optional<OpenedFile>& opened);
// The same of the entry `name` of the open folder `folder_fd` (a name, no path): the
// folder's path is not walked again for each of its files.
std::optional<std::string> read_text_file_seen_regular_at(int folder_fd, const char* name,
                                                          std::optional<OpenedFile>& opened);

// 64-bit FNV-1a over any number of pieces: offset basis 0xcbf29ce484222325, prime
// 0x100000001b3, one byte at a time.
class Fnv64 {
 public:
  Fnv64() = default;
  // Going on from the value of an earlier hash: the bytes it took need not be read again.
  explicit Fnv64(std::uint64_t value) : hash_(value) {}
  void add(std::string_view bytes) {
    for (unsigned char byte : bytes) {
      hash_ ^= byte;
      hash_ *= 0x100000001b3ull;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace zenip::book
