// The methods about the server as a whole: `status`, `server.stop`, the diagram
// formats it knows and the address of a document or session in its pages.
#include "format/format.hpp"
#include "model/server/server_params.hpp"
#include "model/server/server_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/life/status.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// The pages' address of a document (it wins), else of a session, else the base; the
// names are used as given, not looked up.
json::value ui_url(Call& call) {
  auto params = read_params<model::UiUrlParams>(call.params);
  std::string url = call.state->server_url();
  if (params.document) {
    url += "/d/" + *params.document;
  } else if (params.session) {
    url += "/s/" + *params.session;
  }
  return write_entry_result<methods::ui_url>(model::UiUrlResult{std::move(url)});
}

}  // namespace

void add_server_methods(MethodTable& table) {
  // Written straight to text: pages and tools ask for the status more than for anything else.
  table.add_written(methods::status, [](Call& call) {
    return write_entry_result_text<methods::status>(status_answer(*call.state));
  });
  table.add_now(methods::server_stop, [](Call& call) {
    handle_server_stop(*call.state);
    return write_entry_result<methods::server_stop>(model::StopResult{});
  });
  table.add_now(methods::formats_list, [](Call&) {
    return write_entry_result<methods::formats_list>(format::formats_list(format::diagram_formats()));
  });
  table.add_now(methods::ui_url, ui_url);
  // The key is the local socket's, which answers it before the table, only to the
  // desktop app (socket/local_socket.cpp); to every other caller the method is not
  // there, answered as a name the table lacks.
  table.add_now(methods::app_key, [](Call&) -> json::value {
    throw api_error_text("unknown_method", "unknown method `" + std::string(methods::app_key.name) + "`");
  });
}

}  // namespace zenip::server::api
