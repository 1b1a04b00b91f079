#pragma once
// The HTTP request runner's operations on the server state: sending one request or a
// whole block (each send announced as `http_progress` while the body comes and
// `http_sent` once stored, both transient), and the store's views and changes the
// request cards use: history, globals, cookies, environments, and writing an edited
// `.http` file back. All of them block (files, network, scripts): the method family
// runs them on the blocking pool.
#include <filesystem>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "model/requests/http_params.hpp"
#include "requests/cookie_jar.hpp"
#include "requests/runner_store.hpp"

namespace zenip::server {

class ServerState;

model::http::Exchange handle_http_send(ServerState& state, const model::HttpSendParams& params);
model::HttpRunResult handle_http_run(ServerState& state, const model::HttpRunParams& params);
requests::PlaceHistory handle_http_history(ServerState& state, const model::HttpPlaceParams& params);
requests::Globals handle_http_globals(ServerState& state, const model::HttpPlaceParams& params);
requests::Globals handle_http_global_set(ServerState& state, const model::HttpGlobalSetParams& params);
requests::CookieList handle_http_cookies(ServerState& state, const model::HttpPlaceParams& params);
requests::CookieList handle_http_cookies_delete(ServerState& state, const model::HttpCookieDeleteParams& params);
model::HttpEnvListing handle_http_env(ServerState& state, const model::HttpPlaceParams& params);
// Merges with what changed on disk since `base`; an edit that meets another change in
// the same lines writes nothing and fails with "the file changed on disk in the lines
// you edited; reload it".
model::HttpWriteResult handle_http_write(ServerState& state, const model::HttpWriteParams& params);

// The stored body of an exchange, for the body route; none for anything else.
std::optional<std::filesystem::path> http_body_file(ServerState& state, const std::string& document,
                                                    const std::optional<std::string>& thread, const std::string& id);

// `http_sent`, transient: broadcast to the pages and waiting agents, not logged.
void publish_http_sent(ServerState& state, std::optional<std::string> session_id, std::string document_id,
                       const model::http::Exchange& exchange);

}  // namespace zenip::server
