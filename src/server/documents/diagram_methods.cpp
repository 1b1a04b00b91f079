// `diagram.validate`: does a book folder, a markdown page or a diagram file render? The
// check reads files and waits for the Mermaid checker's thread, so it runs on the
// blocking pool and never under the state lock; it keeps its own handle on the state,
// so a request dropped meanwhile leaves nothing dangling.
#include <boost/asio/awaitable.hpp>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "book/validation.hpp"
#include "validate/validate.hpp"
#include "model/documents/document_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/frame.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

async::Task<json::value> diagram_validate(Call& call) {
  auto params = read_params<model::ValidateParams>(call.params);
  // The server's working folder is its home, not the caller's: a relative path is refused.
  std::filesystem::path path = absolute_path_param(params.path);
  std::shared_ptr<ServerState> state = call.state;
  std::optional<std::string> format = std::move(params.format);
  // Named, not a temporary inside the co_await: GCC 12 would destroy that twice.
  std::function<json::value()> work = [state, path, format] {
    return write_entry_result<methods::diagram_validate>(validate::validate_path(state->formats, path, format));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

}  // namespace

void add_diagram_methods(MethodTable& table) { table.add(methods::diagram_validate, diagram_validate); }

}  // namespace zenip::server::api
