// The peek methods: a folder or file of a known project (`peek.browse`, `peek.file`),
// the branches of its repository (`peek.branches`), the file on another branch
// (`peek.switch`) and a page's branch link (`peek.link`). All read files or run git, so
// they run on the blocking pool; failures answer `invalid_request`, or `git_missing`
// when no usable git is there.
#include <boost/asio/awaitable.hpp>

#include "model/documents/peek.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/families.hpp"
#include "server/peek/peek_handlers.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void add_peek_methods(MethodTable& table) {
  table.add(methods::peek_browse, pool_record<methods::peek_browse, peek::handle_peek_browse>());
  table.add(methods::peek_file, pool_record<methods::peek_file, peek::handle_peek_file>());
  table.add(methods::peek_branches, pool_record<methods::peek_branches, peek::handle_peek_branches>());
  table.add(methods::peek_switch, pool_record<methods::peek_switch, peek::handle_peek_switch>());
  table.add(methods::peek_link, pool_record<methods::peek_link, peek::handle_peek_link>());
}

}  // namespace zenip::server::api
