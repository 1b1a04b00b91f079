#include "progress/run_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/error.hpp"

namespace zenip::progress {
namespace {

std::uint32_t count_line_feeds(const std::filesystem::path& path) {
  fs::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return 0;
  std::uint64_t count = 0;
  std::vector<char> buffer(1 << 16);
  while (true) {
    ssize_t got = fs::read_some(fd.get(), buffer.data(), buffer.size());
    if (got <= 0) break;
    count += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFull));
}

constexpr std::size_t flush_at = 1 << 16;

}  // namespace

RunLog RunLog::open(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) throw Error("creating " + path.parent_path().string(), Error(error.message()));
  }
  RunLog log;
  log.count_ = count_line_feeds(path);
  log.fd_.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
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

void RunLog::flush() {
  if (pending_.empty()) return;
  (void)fs::write_all(fd_.get(), pending_);  // a failed write costs the log, not the run
  pending_.clear();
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
