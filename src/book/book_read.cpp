#include "book/book_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/text.hpp"
#include "core/fs.hpp"

namespace zenip::book {

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return std::nullopt;
  fs::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return std::nullopt;
  std::optional<std::string> out;
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit) {
    out.emplace();
    out->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
      ssize_t n = fs::read_some(fd.get(), buffer, sizeof buffer);
      if (n < 0 || out->size() + static_cast<std::size_t>(n) > limit) {
        out.reset();
        break;
      }
      if (n == 0) break;
      out->append(buffer, static_cast<std::size_t>(n));
    }
  }
  return out;
}

std::optional<std::string> oversized_page_warning(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) <= page_file_limit) return std::nullopt;
  return path.string() + " is larger than zenip shows (" + std::to_string(page_file_limit) + " bytes)";
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, page_file_limit);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

}  // namespace zenip::book
