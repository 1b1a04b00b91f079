#pragma once
// The editor beside a peeked file: which editor opens a kind of project (its name and
// icon label the button), and opening a file of a known project in it at a line. The
// configuration is read fresh on every call.
#include "ide/ide.hpp"
#include "model/documents/peek.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::editors {

// Whether the editors integration is on (`editors.enabled`).
bool editors_on();

ide::EditorInfo handle_editor_info(const model::EditorInfoParams& params);
// The file must lie inside a project the server knows; starting the editor's failure is
// the call's failure.
ide::EditorInfo handle_editor_open(ServerState& state, const model::EditorOpenParams& params);

}  // namespace zenip::server::editors
