#pragma once
// Attachments: files sent with messages. The server keeps one copy of each file's bytes
// in the attachments folder of the home folder (ServerState::attachments_dir) and one
// `Attachment` record per stored file in the store, with an id "a<n>".
//
// A stored file's name is made from its bytes and its cleaned name
// (`<16 hex digits of FNV-1a 64>-<name>`), so the same bytes under the same name always
// land in the same file, and that file is never rewritten or removed: it is created
// exclusively (written under a temporary name, then linked into place), so a second
// store of other bytes can never replace it, and nobody sees it half written.
//
// Who calls what:
//   attach_file         the method `attachment.add`: a file named by an absolute path;
//   add_attachment      the upload route (bytes from the pages) and attach_file;
//   attachment_by_id    the attachment file route, the marked pictures of references;
//   the name rules      pure, for the store and for tests.
// None of them is called with the state lock held; each takes it only briefly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/attachment.hpp"

namespace zenip::server {

class ServerState;

// The most bytes one attachment may hold, over HTTP and from a path alike.
inline constexpr std::uint64_t attachment_size_limit = 67'108'864;

// Every character that is neither alphanumeric (letters and numbers of any script) nor
// one of "-", "." and "_" becomes "-"; the text keeps its number of characters. Bytes
// that are no UTF-8 count as one replaced character each.
std::string attachment_name_chars(std::string_view text);

// The stored name of a file the caller names: its part after the last "/" or "\",
// through attachment_name_chars, "-" and "." trimmed at both ends, "file" when nothing
// is left, at most 96 characters.
std::string clean_attachment_name(std::string_view name);

// `<FNV-1a 64 of the bytes as 16 lower-case hex digits>-<cleaned name>`.
std::string attachment_file_name(std::string_view bytes, std::string_view cleaned_name);

// The media type of a stored attachment: `given` unless it is absent, empty or
// "application/octet-stream"; else the one the cleaned name's extension suggests, else
// "application/octet-stream".
std::string attachment_media_type(std::string_view cleaned_name, const std::optional<std::string>& given);

// Stores the bytes under the name and records them. Without the state lock: cleans the
// name, creates the folder ("creating <folder>: <reason>"), creates the file when it is
// not there yet ("writing <file>: <reason>"; an existing file is left as it is). Then
// under the lock: the record of the same path when there is one (unchanged, the counter
// does not move), else a new record with the next id. The store is saved in both cases;
// no event is sent. A failure records nothing.
model::Attachment add_attachment(ServerState& state, std::string_view name, const std::optional<std::string>& mime,
                                 std::string_view bytes);

// Reads the file at an absolute path and stores it with add_attachment, named after the
// path's last component. Refuses a relative path ("<path> is relative. The server needs
// an absolute path; ..."), reads nothing but a regular file, and checks its size against
// attachment_size_limit before reading a byte. Failures to read: "reading <normalized
// path>: <reason>". Blocking file work: call it on the blocking pool.
model::Attachment attach_file(ServerState& state, std::string_view path);

// A copy of the attachment whose id equals `id` exactly; none otherwise.
std::optional<model::Attachment> attachment_by_id(ServerState& state, std::string_view id);

// The lines an exported conversation writes after a message's body: "\n- attached `<path>`"
// per attachment, in order; empty for none.
std::string attachment_export_lines(const std::vector<model::Attachment>& attachments);

}  // namespace zenip::server
