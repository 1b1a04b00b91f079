#include "progress/run_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs_ops.hpp"

namespace zenip::progress {
namespace {

constexpr std::size_t flush_at = 1 << 16;
// A batch at least this long goes to the file as it is, after what is gathered: a
// pump's batch of a fast command's output is most of a read, a little below flush_at.
constexpr std::size_t write_whole_at = flush_at / 4;
constexpr std::size_t copy_chunk = 1 << 20;

struct FileLines {
  std::uint64_t feeds = 0;
  std::uint64_t size = 0;
  std::optional<DroppedFront> front;
  std::uint64_t note_size = 0;
};

// The line feeds of a file, its size and the note of its first line; a file that
// cannot be read counts nothing.
FileLines count_file_lines(const std::filesystem::path& path) {
  FileLines counted;
  fs::OwnedFd fd = fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (!fd) return counted;
  std::vector<char> buffer(1 << 16);
  bool first = true;
  while (true) {
    ssize_t got = fs::read_some(fd.get(), buffer.data(), buffer.size());
    if (got <= 0) break;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    if (first) {
      first = false;
      if (auto feed = chunk.find('\n'); feed != std::string_view::npos) {
        counted.front = read_dropped_front(chunk.substr(0, feed));
        if (counted.front) counted.note_size = feed + 1;
      }
    }
    counted.feeds += static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '\n'));
    counted.size += chunk.size();
  }
  return counted;
}

std::uint32_t clamp_count(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFull));
}

// The offset just after the first line feed at or after `from`; none when there is none.
std::optional<std::uint64_t> next_line_start(int fd, std::uint64_t from, std::uint64_t size) {
  std::vector<char> buffer(1 << 16);
  for (std::uint64_t at = from; at < size;) {
    ssize_t got = fs::read_some_at(fd, buffer.data(), buffer.size(), at);
    if (got <= 0) return std::nullopt;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    if (auto feed = chunk.find('\n'); feed != std::string_view::npos) return at + feed + 1;
    at += chunk.size();
  }
  return std::nullopt;
}

// The line feeds in bytes [from, to) of the file; none when it cannot be read.
std::optional<std::uint64_t> count_feeds_between(int fd, std::uint64_t from, std::uint64_t to) {
  std::vector<char> buffer(copy_chunk);
  std::uint64_t feeds = 0;
  for (std::uint64_t at = from; at < to;) {
    ssize_t got = fs::read_some_at(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), to - at), at);
    if (got <= 0) return std::nullopt;
    feeds += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
    at += static_cast<std::uint64_t>(got);
  }
  return feeds;
}

}  // namespace

RunLog RunLog::open(const std::filesystem::path& path, std::uint64_t limit_bytes) {
  if (path.has_parent_path()) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) throw Error("creating " + path.parent_path().string(), Error(error.message()));
  }
  RunLog log;
  log.path_ = path;
  log.limit_ = std::max(limit_bytes, smallest_run_log_limit);
  const FileLines counted = count_file_lines(path);
  log.size_ = counted.size;
  log.front_ = counted.front;
  log.note_size_ = counted.note_size;
  // The note stands as the last dropped line: the lines after it go on from there.
  log.count_ = clamp_count(counted.feeds + (counted.front && counted.front->lines > 0 ? counted.front->lines - 1 : 0));
  log.fd_ = fs::open_file(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (!log.fd_) throw Error("opening " + path.string(), Error::from_errno(errno));
  return log;
}

std::uint32_t RunLog::write_line(std::string_view text) {
  pending_.append(text);
  pending_.push_back('\n');
  if (pending_.size() >= flush_at) flush();
  if (count_ < 0xFFFFFFFFu) ++count_;
  return count_;
}

std::uint32_t RunLog::write_lines(std::string_view lines, std::uint32_t count) {
  if (lines.size() >= write_whole_at) {
    flush();
    write_out(lines);  // without a copy
  } else {
    pending_.append(lines);
    if (pending_.size() >= flush_at) flush();
  }
  const std::uint32_t first = count_ < 0xFFFFFFFFu ? count_ + 1 : count_;
  count_ = count > 0xFFFFFFFFu - count_ ? 0xFFFFFFFFu : count_ + count;
  return first;
}

void RunLog::flush() {
  if (pending_.empty()) return;
  write_out(pending_);
  pending_.clear();
}

void RunLog::write_out(std::string_view bytes) {
  if (!stopped_ && size_ + bytes.size() > limit_) drop_older_half();
  // A failed write costs the log, not the run.
  if (!stopped_ && fs::write_all(fd_.get(), bytes) == 0) size_ += bytes.size();
}

// Copies the newest complete lines of the file, half its limit at most, behind a note
// of what went before them into a new file that then takes the log's place. Readers
// that hold the old file go on reading it. When that cannot be done the log stops
// growing: nothing more is written to it.
void RunLog::drop_older_half() {
  stopped_ = true;  // until the new file is in place
  const std::uint64_t keep = limit_ / 2;
  const std::uint64_t from = std::max(size_ > keep ? size_ - keep : 0, note_size_);
  const auto start = next_line_start(fd_.get(), from > 0 ? from - 1 : 0, size_);
  if (!start) return;
  const auto dropped_feeds = count_feeds_between(fd_.get(), note_size_, *start);
  if (!dropped_feeds) return;
  DroppedFront dropped;
  dropped.lines = clamp_count((front_ ? front_->lines : 0) + *dropped_feeds);
  dropped.bytes = static_cast<std::uint64_t>(static_cast<std::int64_t>(*start) +
                                             (front_ ? front_->offset_shift(note_size_) : 0));
  const std::string note = dropped_front_note(dropped, limit_) + "\n";

  fs::FileReplacement fresh(path_, {.mode = 0644, .exact_mode = false, .flush = false});
  if (fresh.failure()) return;
  bool copied = fs::write_all(fresh.fd(), note) == 0;
  std::vector<char> buffer(copy_chunk);
  for (std::uint64_t at = *start; copied && at < size_;) {
    ssize_t got = fs::read_some_at(fd_.get(), buffer.data(), std::min<std::uint64_t>(buffer.size(), size_ - at), at);
    copied = got > 0 && fs::write_all(fresh.fd(), std::string_view(buffer.data(), static_cast<std::size_t>(got))) == 0;
    if (copied) at += static_cast<std::uint64_t>(got);
  }
  // The log goes on in the new file, so its descriptor stays open.
  if (!copied || fresh.put_in_place(fs::FileReplacement::After::keep_open)) return;
  size_ = note.size() + (size_ - *start);
  front_ = dropped;
  note_size_ = note.size();
  fd_ = fresh.take_fd();
  stopped_ = false;
}

std::string quote_shell_word(std::string_view word) {
  auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./=:@%+,").find(c) != std::string_view::npos;
  };
  if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) return std::string(word);
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  out += "'";
  return out;
}

std::string quote_command_line(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out.push_back(' ');
    out += quote_shell_word(word);
  }
  return out;
}

}  // namespace zenip::progress
