#pragma once
// The resources of an open book, named by their position in the book file's
// `[[resources]]`: opening a file outside the server, reading and writing the text of a
// text resource (behind the flag `resource_edit` and the entry's `edit = true`), and
// switching that key. None of it changes the server state or emits an event; the state
// lock is held only to find the document.
#include <filesystem>

#include "model/documents/resource_params.hpp"

namespace zenip::server {

class ServerState;

// Texts larger than this are not shown.
inline constexpr std::uint64_t shown_text_limit = 2097152;

// `resource.open`: the file opened with the desktop's program (or "open <path>" in
// desktop.log while the desktop is off); its path.
std::filesystem::path handle_resource_open(ServerState& state, const model::ResourceTargetParams& params);
// `resource.text`.
model::ResourceText handle_resource_text(ServerState& state, const model::ResourceTargetParams& params);
// `resource.write`: refused unless editable; a stale `version` answers `conflict` with
// the text on disk and writes nothing. The new file keeps the old one's permissions
// from its first byte on.
model::ResourceText handle_resource_write(ServerState& state, const model::ResourceWriteParams& params);
// `resource.edit`: sets or removes `edit = true` of the entry in zenip.toml.
void handle_resource_edit(ServerState& state, const model::ResourceEditParams& params);

}  // namespace zenip::server
