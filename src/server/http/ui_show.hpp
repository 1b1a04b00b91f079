#pragma once
// `ui.show`: puts a document in front of the human in a page of the server. With a
// page open it switches the best tab to the document (or only finds one, in the
// background) and waits up to 3 seconds for the page's "shown"; with none open it asks
// the desktop app to open one, starting the app when it does not run. It never fails
// because the human could not be reached: the answer's `reason` says what happened.
// Only an unknown document (or unreadable params) fails the method.
#include <optional>
#include <string>

#include "model/server/server_results.hpp"
#include "server/async/task.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
namespace api {
class MethodTable;
}
}  // namespace zenip::server

namespace zenip::server::http {

using model::ShowResult;

async::Task<ShowResult> handle_ui_show(ServerState& state, async::Runtime& runtime, std::string document_id,
                                       bool front, bool launch);

// Registers `ui.show` in the method table.
void add_ui_methods(api::MethodTable& table);

}  // namespace zenip::server::http
