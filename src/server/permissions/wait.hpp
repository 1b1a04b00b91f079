#pragma once
// Waiting for the human's decision on a permission request: a coroutine on the event
// broadcast, holding no lock and no thread while it waits. It wakes on every event,
// reads the request again and ends once the request is decided or gone, when the
// server stops, or when its caller went away. The request's watch registration is
// dropped on every way out, so the expiry step counts one watcher fewer.
#include <memory>
#include <optional>

#include "model/shared/permission.hpp"
#include "server/async/task.hpp"
#include "server/permissions/requests.hpp"

namespace zenip::server {
class ServerState;
namespace api {
struct CallerGone;
}
}  // namespace zenip::server

namespace zenip::server::permissions {

// What a wait does when the server is told to stop: a hook's `permission.ask` keeps
// waiting until its connection goes with the server (the hook then asks the next
// server under the same key); a server operation's own wait ends undecided.
enum class OnStop { keep_waiting, end };

// The request once decided; the request as filed when it is gone (or the server stops,
// with OnStop::end); none when `gone` fired (nobody reads the answer). When `left`
// fires the wait goes on but watches no more, so the expiry step withdraws a request
// whose asker went away. Either may be null.
async::Task<std::optional<model::PermissionRequest>> wait_for_permission_decision(
    std::shared_ptr<ServerState> state, FiledRequest filed, std::shared_ptr<api::CallerGone> gone,
    OnStop on_stop = OnStop::keep_waiting, std::shared_ptr<api::CallerGone> left = nullptr);

}  // namespace zenip::server::permissions
