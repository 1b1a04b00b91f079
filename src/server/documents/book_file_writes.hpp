#pragma once
// Writes of book files on the human's behalf while an editor may hold the same file.
// The server reads a page, changes it and writes it back; when the file changed in
// between, the change is merged into what is there rather than overwritten, and the
// write is recorded among the server's own writes so the file watcher takes it for
// ours. The edit is then announced to the pages as `page_edited`.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge.hpp"

namespace zenip::server {

class ServerState;

// What a merged write left in the file: its text and the clashes of the merge, after
// those the caller handed in.
struct MergedWrite {
  std::string text;
  std::vector<merge::Conflict> conflicts;
};

// How a merged write treats line endings and the table of own writes.
struct MergedWriteOptions {
  // The server's own edits of a CRLF file stay CRLF; a text the human sent whole is
  // written with the line endings it has.
  bool follow_file_line_ends = true;
  // The agent's edits made through a method are merged under the same lock but are
  // not the server's own: the watcher must react to them as to any outside write.
  bool record = true;
  // Runs on the text to be written, while the lock is held; throwing refuses the
  // write (a diagram that would no longer draw).
  std::function<void(std::string_view)> check{};
};

// Writes `text` over a book file the caller read as `before`. When the file now holds
// something else, `text` is merged into it (`merge_file_texts`: line ends made alike,
// the file's kept; where both changed the same lines, `text` wins and the clash is
// appended to `conflicts`); when `before` was blank and the
// file is not, the file is kept when `text` is blank or equal to it, else the file's
// text with trailing white space cut, a blank line and `text` is written. Nothing is
// written when the result equals the file; the write is recorded as the server's own
// either way (unless the options say otherwise). Fails "cannot read <path>" or with
// the write's error, leaving the file and the table as they were.
MergedWrite write_book_file_merged(ServerState& state, const std::filesystem::path& file, std::string_view before,
                                   std::string_view text, std::vector<merge::Conflict> conflicts = {},
                                   MergedWriteOptions options = {});

// Announces an edited page (`page_edited` with the page key and file) for the
// document and its session, in one commit: numbered, logged, saved and broadcast.
void commit_page_edit(ServerState& state, std::string_view page, std::string_view document_id,
                      const std::optional<std::string>& session_id, const std::filesystem::path& file);

}  // namespace zenip::server
