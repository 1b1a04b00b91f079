#pragma once
// The log file of a followed run: every cleaned output line, numbered from 1 by its
// place in the output, so the pages can page through the output around a failure's
// line. Lines are gathered and written in chunks (flush at each tick of the run and at
// its end); a write error is ignored, the numbering goes on.
//
// A log is kept under its size limit (1 GiB unless the caller says otherwise): when a flush takes it past the limit, the older half is dropped from the
// front and the file starts with a note saying how many lines and bytes went
// (progress/dropped_front.hpp); numbers and offsets go on unchanged.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs.hpp"
#include "progress/dropped_front.hpp"

namespace zenip::progress {

inline constexpr std::uint64_t default_run_log_limit = 1024ull * 1024 * 1024;
// The smallest limit a log takes: room for many of the longest lines a run keeps.
inline constexpr std::uint64_t smallest_run_log_limit = 4ull * 1024 * 1024;

class RunLog {
 public:
  // Makes the folder (fails "creating <folder>: ..."), counts the lines already in the
  // file (streamed; an unreadable file counts 0; a note of dropped lines counts those),
  // and opens it for appending and reading back (fails "opening <path>: ...").
  // `limit_bytes` is raised to smallest_run_log_limit when below it.
  static RunLog open(const std::filesystem::path& path, std::uint64_t limit_bytes = default_run_log_limit);

  // Appends the text and a line feed; gives the line's number.
  std::uint32_t write_line(std::string_view text);
  // Appends `count` lines at once, each already ended by its line feed (a batch as the
  // pumps cut it); gives the number of the first. The same bytes and numbers as
  // write_line on each of them, without a look at each line.
  std::uint32_t write_lines(std::string_view lines, std::uint32_t count);
  // Writes what is gathered, dropping the older half of the file first when the
  // file would pass its limit.
  void flush();
  std::uint32_t lines() const { return count_; }

 private:
  // Writes the bytes at the end of the file, dropping its older half first when they
  // would take it past its limit.
  void write_out(std::string_view bytes);
  void drop_older_half();

  std::filesystem::path path_;
  fs::OwnedFd fd_;
  std::uint64_t limit_ = default_run_log_limit;
  std::uint64_t size_ = 0;  // bytes in the file
  std::uint32_t count_ = 0;
  std::optional<DroppedFront> front_;  // what the file's note says went before it
  std::uint64_t note_size_ = 0;        // the note's bytes with its line feed
  bool stopped_ = false;               // the file could not be kept small: no more writes
  std::string pending_;
};

// A word as a shell would read it back: plain words stay, others go between single
// quotes ("it's" becomes 'it'\''s'). The text is only shown.
std::string quote_shell_word(std::string_view word);
std::string quote_command_line(const std::vector<std::string>& words);

}  // namespace zenip::progress
