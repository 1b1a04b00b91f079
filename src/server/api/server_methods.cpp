// The methods about the server as a whole: `status` and `server.stop`.
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/state/server_state.hpp"
#include "server/state/status.hpp"

namespace zenip::server::api {

void add_server_methods(MethodTable& table) {
  table.add_now("status", [](Call& call) { return write_result(handle_status(*call.state)); });
  table.add_now("server.stop", [](Call& call) {
    handle_server_stop(*call.state);
    return json::value(json::object{{"stopping", true}});
  });
}

}  // namespace zenip::server::api
