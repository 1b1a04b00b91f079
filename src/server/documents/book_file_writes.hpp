#pragma once
// Writes of book files on the human's behalf while an editor may hold the same file.
// The server reads a page, changes it and writes it back; when the file changed in
// between, the change is merged into what is there rather than overwritten, and the
// write is recorded among the server's own writes so the file watcher takes it for
// ours. The edit is then announced to the pages as `page_edited`.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::server {

class ServerState;

// Writes `text` over a book file the caller read as `before`. When the file now holds
// something else, `text` is merged into it; when `before` was blank and the file is
// not, the file is kept when `text` is blank or equal to it, else the file's text with
// trailing white space cut, a blank line and `text` is written. CRLF line endings are
// kept when the file had them. Nothing is written when the result equals the file;
// the write is recorded as the server's own either way. Fails "cannot read <path>" or
// with the write's error.
void write_book_file_merged(ServerState& state, const std::filesystem::path& file, std::string_view before,
                            std::string_view text);

// Announces an edited page (`page_edited` with the page key and file) for the
// document and its session, in one commit: numbered, logged, saved and broadcast.
void commit_page_edit(ServerState& state, std::string_view page, std::string_view document_id,
                      const std::optional<std::string>& session_id, const std::filesystem::path& file);

}  // namespace zenip::server
