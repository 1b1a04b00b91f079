#pragma once
// The log file of a followed run: every cleaned output line, numbered from 1 by its
// place in the file, so the pages can page through the whole output around a
// failure's line. Lines are gathered and written in chunks (flush at each tick of the
// run and at its end); a write error is ignored, the numbering goes on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs.hpp"

namespace zenip::progress {

class RunLog {
 public:
  // Makes the folder (fails "creating <folder>: ..."), counts the line feeds already
  // in the file (streamed; an unreadable file counts 0), and opens it for appending
  // (fails "opening <path>: ...").
  static RunLog open(const std::filesystem::path& path);

  // Appends the text and a line feed; gives the line's number.
  std::uint32_t write_line(std::string_view text);
  // Writes what is gathered.
  void flush();
  std::uint32_t lines() const { return count_; }

 private:
  fs::OwnedFd fd_;
  std::uint32_t count_ = 0;
  std::string pending_;
};

// A word as a shell would read it back: plain words stay, others go between single
// quotes ("it's" becomes 'it'\''s'). The text is only shown.
std::string quote_shell_word(std::string_view word);
std::string quote_command_line(const std::vector<std::string>& words);

}  // namespace zenip::progress
