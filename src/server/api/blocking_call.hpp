#pragma once
// Runs a handler's state operation on the blocking pool (it reads files or loads a
// book) and answers its failure with the method's code: `not_found` for lookups,
// `invalid_request` (through the dispatcher's general rule) for changes.
#include <functional>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/json.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/async/task.hpp"

namespace zenip::server::api {

enum class FailureCode { not_found, invalid_request };

// Runs `work` on the blocking pool; its failure is thrown with the code above (an
// error already carrying its own code keeps it). While it runs, the caller's flag
// (Call::caller_gone) is the pool thread's cancel flag (core/cancel.hpp).
async::Task<json::value> answer_on_pool(Call& call, FailureCode code, std::function<json::value()> work);
// The same for work that writes its answer as compact JSON text.
async::Task<std::string> answer_text_on_pool(Call& call, FailureCode code, std::function<std::string()> work);

}  // namespace zenip::server::api
