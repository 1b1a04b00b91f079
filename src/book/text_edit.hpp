#pragma once
// What every edit of a page or of the book file shares: how a text is cut into lines,
// which line ending a line we add gets, how a file keeps a missing final newline, and
// how an edited file reaches the disk.
//
// An edit touches only its own lines. Lines it adds take the line ending the file
// already uses ("\r\n" when the text holds that pair anywhere, else "\n"), and a file
// that ended without a line feed still ends without one, so an editor's diff of the
// file shows exactly the lines the human or the agent meant to change.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::book {

// "\r\n" when the text holds that pair anywhere, else "\n".
std::string_view line_ending_of(std::string_view text);

// Lines cut after every line feed, each keeping its own "\n" (and a "\r" before it);
// a last line without a line feed is a line too; an empty text has no lines.
// Concatenating them gives the text back.
std::vector<std::string_view> lines_with_endings(std::string_view text);

// The fence rule: the line's first three characters after its leading white space when
// they are three backticks or three tildes (a line that opens or closes fenced code),
// else the empty text. A fence closes at the first line with the marker that opened it.
std::string_view fence_marker_of(std::string_view line);

// Joins lines with "\n" (the opposite of `split_lines`).
std::string join_with_line_feeds(const std::vector<std::string>& lines);

// `edited` with the final newline state of `original`: when the original was not empty
// and ended without a line feed, one trailing line ending of `edited` goes; when it
// ended with one and `edited` does not, the original's line ending is added. An empty
// original leaves `edited` as it is.
std::string keep_final_newline(std::string_view original, std::string edited);

// Writes an edited file atomically (a sibling written, flushed and renamed over it),
// keeping the permission bits of the file it replaces (0644 for a new file).
// Fails with "writing <path>: <system text>".
void write_edited_file(const std::filesystem::path& path, std::string_view text);

}  // namespace zenip::book
