#pragma once
// Filing a permission request from a method's coroutine: the ask saves the store, so
// it runs on the blocking pool, never on the request's task. Both askers go through
// here: an agent tool's `permission.ask` and the consent to a setting.
#include <optional>

#include "server/async/task.hpp"
#include "server/permissions/requests.hpp"

namespace zenip::server::api {
struct Call;
}

namespace zenip::server::permissions {

// The filed request (or the earlier one of the same key) with its wait already
// counted; none when the caller works in no live session. A failure of the ask is
// thrown as an invalid request.
async::Task<std::optional<FiledRequest>> file_request_on_pool(api::Call& call, const PreparedAsk& ask);

}  // namespace zenip::server::permissions
