// Shared pieces of the page and book-file edits.
#include "book/text_edit.hpp"

#include <sys/stat.h>

#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::book {

std::string_view line_ending_of(std::string_view text) {
  return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

std::vector<std::string_view> lines_with_endings(std::string_view text) {
  return text::split_lines(text, text::LineEnds::kept);
}

std::string_view fence_marker_of(std::string_view line) {
  // Only the white space in front is passed over: a line of white space alone leaves
  // nothing to start a fence. Every line of a page is asked, so its end is not trimmed.
  std::string_view rest = line;
  while (std::size_t n = text::white_space_length(rest)) rest.remove_prefix(n);
  if (rest.starts_with("```") || rest.starts_with("~~~")) return rest.substr(0, 3);
  return {};
}

std::string join_with_line_feeds(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string keep_final_newline(std::string_view original, std::string edited) {
  if (original.empty()) return edited;
  if (!original.ends_with('\n')) {
    if (edited.ends_with("\r\n")) {
      edited.resize(edited.size() - 2);
    } else if (edited.ends_with('\n')) {
      edited.pop_back();
    }
  } else if (!edited.empty() && !edited.ends_with('\n')) {
    edited += line_ending_of(original);
  }
  return edited;
}

void write_edited_file(const std::filesystem::path& path, std::string_view text) {
  unsigned mode = 0644;
  struct stat info {};
  if (os::stat(path.c_str(), &info) == 0) mode = static_cast<unsigned>(info.st_mode & 07777);
  fs::write_file_atomic(path, text, mode);
}

}  // namespace zenip::book
