// The attachment family: `attachment.add`, which stores a copy of a file the caller
// names by an absolute path (the command line makes relative paths absolute first).
#include <boost/asio/awaitable.hpp>
#include <filesystem>
#include <functional>

#include "core/record.hpp"
#include "model/shared/attachment.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/attachments/attachments.hpp"

namespace zenip::server::api {

namespace {

async::Task<json::value> attachment_add(Call& call) {
  auto params = read_params<model::AttachParams>(call.params);
  auto state = call.state;
  // Named: a temporary inside co_await would be destroyed twice (GCC 12).
  std::function<json::value()> work = [state, path = std::move(params.path)] {
    return write_entry_result<methods::attachment_add>(attach_file(*state, path.native()));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

}  // namespace

void add_attachment_methods(MethodTable& table) { table.add(methods::attachment_add, attachment_add); }

}  // namespace zenip::server::api
