// Windows of a run's log file, read while the runner may still append: only complete
// lines count, and the offset points just after the last of them, so that a reader
// asking again with `after` and `offset` goes on there. One streaming pass per read;
// the file is never held in memory whole.
//
// A log whose older output was dropped starts with a note saying how much went
// (progress/dropped_front.hpp): the note counts as the last dropped line, and the
// numbers and offsets a reader sees go on as if nothing had been dropped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "core/env.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "progress/dropped_front.hpp"
#include "server/progress_feature/progress_runs.hpp"

namespace zenip::server {
namespace {

constexpr std::size_t chunk_size = 1 << 20;

// What the file's note says went before it: the lines to add to the file's own line
// numbers and the bytes to add to its offsets. Nothing for a file without a note.
struct FileFront {
  std::uint32_t lines = 0;
  std::int64_t shift = 0;
  std::uint64_t kept_from = 0;  // the offset in the whole output of the first line kept
};

FileFront file_front(int fd) {
  char buffer[512];
  ssize_t got = fs::read_some_at(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return {};
  const std::string_view head(buffer, static_cast<std::size_t>(got));
  const auto feed = head.find('\n');
  if (feed == std::string_view::npos) return {};
  const auto dropped = progress::read_dropped_front(head.substr(0, feed));
  if (!dropped || dropped->lines == 0) return {};
  return {dropped->lines - 1, dropped->offset_shift(feed + 1), dropped->bytes};
}

std::uint64_t shifted(std::uint64_t offset, std::int64_t shift) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + shift);
}

std::string line_text(std::string_view bytes) {
  if (bytes.ends_with('\r')) bytes.remove_suffix(1);
  return text::from_utf8_lossy(bytes);
}

// Calls on_line(bytes) for each complete line from `from` on (the bytes without their
// line feed); gives the offset just after the last line feed, `from` when none.
template <class OnLine>
std::uint64_t each_line(int fd, std::uint64_t from, OnLine&& on_line) {
  std::vector<char> buffer(chunk_size);
  std::string carry;
  std::uint64_t at = from;
  std::uint64_t end = from;
  while (true) {
    ssize_t got = fs::read_some_at(fd, buffer.data(), buffer.size(), at);
    if (got <= 0) break;
    const char* data = buffer.data();
    std::size_t size = static_cast<std::size_t>(got);
    std::size_t start = 0;
    while (const void* hit = std::memchr(data + start, '\n', size - start)) {
      std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      if (carry.empty()) {
        on_line(std::string_view(data + start, feed - start));
      } else {
        carry.append(data + start, feed - start);
        on_line(std::string_view(carry));
        carry.clear();
      }
      start = feed + 1;
      end = at + start;
    }
    carry.append(data + start, size - start);
    at += size;
  }
  return end;
}

// Line feeds in a chunk, eight bytes at a time: a byte equal to '\n' becomes zero
// after the xor, and the zero-byte mask marks exactly those bytes.
std::size_t count_feeds(const char* data, std::size_t size) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t feeds = ones * '\n';
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    const std::uint64_t x = word ^ feeds;
    const std::uint64_t zero = ~(((x & lows) + lows) | x | lows);
    count += static_cast<std::size_t>(((zero >> 7) * ones) >> 56);
  }
  for (; i < size; ++i) count += data[i] == '\n' ? 1 : 0;
  return count;
}

// The number of line feeds and the offset after the last one, counted a chunk at a time.
std::pair<std::uint32_t, std::uint64_t> count_lines(int fd) {
  std::vector<char> buffer(chunk_size);
  std::uint64_t count = 0, at = 0, end = 0;
  while (true) {
    ssize_t got = fs::read_some_at(fd, buffer.data(), buffer.size(), at);
    if (got <= 0) break;
    std::size_t feeds = count_feeds(buffer.data(), static_cast<std::size_t>(got));
    if (feeds > 0) {
      count += feeds;
      const void* last = ::memrchr(buffer.data(), '\n', static_cast<std::size_t>(got));
      end = at + static_cast<std::uint64_t>(static_cast<const char*>(last) - buffer.data()) + 1;
    }
    at += static_cast<std::uint64_t>(got);
  }
  return {static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu)), end};
}

// The last `limit` complete lines before `end`, read backwards from it.
std::vector<std::string> last_lines(int fd, std::uint64_t end, std::size_t limit) {
  std::string tail;  // the bytes before `end` read so far
  std::uint64_t at = end;
  const std::size_t block = 1 << 16;
  while (at > 0 && static_cast<std::size_t>(std::count(tail.begin(), tail.end(), '\n')) <= limit) {
    std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(block, at));
    at -= size;
    std::string piece(size, '\0');
    ssize_t got = fs::read_some_at(fd, piece.data(), size, at);
    if (got != static_cast<ssize_t>(size)) return {};
    tail.insert(0, piece);
  }
  std::vector<std::string_view> lines = text::split_lines(tail, text::LineEnds::final_feed_ends);
  // Unless the file's start was reached, the first piece is part of an earlier line.
  std::size_t first = at > 0 ? 1 : 0;
  if (lines.size() - first > limit) first = lines.size() - limit;
  std::vector<std::string> out;
  for (std::size_t i = first; i < lines.size(); ++i) out.push_back(line_text(lines[i]));
  return out;
}

LogPage read_tail(int fd, const FileFront& front, std::size_t limit) {
  auto [total, end] = count_lines(fd);
  LogPage page;
  page.total = total + front.lines;
  page.offset = shifted(end, front.shift);
  std::vector<std::string> lines = last_lines(fd, end, limit);
  std::uint32_t n = page.total - static_cast<std::uint32_t>(lines.size());
  for (auto& text : lines) page.lines.push_back({++n, std::move(text)});
  return page;
}

LogPage read_around(int fd, const FileFront& front, std::uint32_t line, std::size_t limit) {
  const std::uint32_t first = line < 6 ? 1 : line - 5;
  LogPage page;
  std::uint32_t n = front.lines;
  page.offset = shifted(each_line(fd, 0, [&](std::string_view bytes) {
    ++n;
    if (n >= first && page.lines.size() < limit) page.lines.push_back({n, line_text(bytes)});
  }), front.shift);
  page.total = n;
  return page;
}

LogPage read_after(int fd, const FileFront& front, std::uint32_t had, std::uint64_t offset, std::size_t limit) {
  std::deque<std::string> lines;
  std::uint32_t count = 0;
  const std::uint64_t end = each_line(fd, shifted(offset, -front.shift), [&](std::string_view bytes) {
    ++count;
    lines.push_back(line_text(bytes));
    if (lines.size() > limit) lines.pop_front();
  });
  LogPage page;
  page.total = had + count;
  page.offset = shifted(end, front.shift);
  std::uint32_t n = page.total - static_cast<std::uint32_t>(lines.size());
  for (auto& text : lines) page.lines.push_back({++n, std::move(text)});
  return page;
}

}  // namespace

LogPage read_log_window(const std::filesystem::path& path, const LogWindow& window, std::size_t limit) {
  fs::OwnedFd fd(fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd || os::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const FileFront front = file_front(fd.get());
  switch (window.mode) {
    case LogWindow::Mode::around:
      return read_around(fd.get(), front, window.line, limit);
    case LogWindow::Mode::after:
      // From the tail when the file was replaced by a shorter one, or when what the
      // reader had ends in output dropped since.
      if (window.offset >= front.kept_from &&
          shifted(static_cast<std::uint64_t>(info.st_size), front.shift) >= window.offset) {
        return read_after(fd.get(), front, window.line, window.offset, limit);
      }
      return read_tail(fd.get(), front, limit);
    case LogWindow::Mode::tail:
      break;
  }
  return read_tail(fd.get(), front, limit);
}

}  // namespace zenip::server
