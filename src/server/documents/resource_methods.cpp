// The resource methods: `resource.open`, `resource.text`, `resource.write` and
// `resource.edit`. Each runs on the blocking pool (they read and write files); a
// failure answers `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "model/documents/resource_params.hpp"
#include "model/documents/revealed_file.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/documents/resources.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

model::RevealedFile open_resource(ServerState& state, const model::ResourceTargetParams& params) {
  return {handle_resource_open(state, params).string()};
}

model::ResourceEdited edit_resource(ServerState& state, const model::ResourceEditParams& params) {
  handle_resource_edit(state, params);
  return {};
}

}  // namespace

void add_resource_methods(MethodTable& table) {
  table.add(methods::resource_open, pool_record<methods::resource_open, open_resource>());
  table.add(methods::resource_text, pool_record<methods::resource_text, handle_resource_text>());
  table.add(methods::resource_write, pool_record<methods::resource_write, handle_resource_write>());
  table.add(methods::resource_edit, pool_record<methods::resource_edit, edit_resource>());
}

}  // namespace zenip::server::api
