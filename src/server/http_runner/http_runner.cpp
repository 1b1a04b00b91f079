/*
 * Carries out the request cards' operations: a handler resolves its params to a place, then works
 * on the runner's store, the environments or the file itself. Sending goes through send_one, whose
 * hooks publish the progress and the finished exchange. History is asked for by the book's root
 * and the place's name, but globals and cookies by the root alone, so all places of a book share
 * them. Globals leave here only through masked_globals.
 */
#include "server/http_runner/http_runner.hpp"

#include "core/error.hpp"
#include "core/fs.hpp"
#include "merge/file_merge.hpp"
#include "requests/environments.hpp"
#include "requests/private_values.hpp"
#include "requests/send.hpp"
#include "server/features.hpp"
#include "server/http_runner/http_place.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

HttpPlaceFiles resolve(ServerState& state, const model::HttpPlaceParams& p) {
  return http_place_files(state, {p.document, p.page, p.file, message_pair(p.thread, p.message), p.block});
}

// For operations on the whole book: without page, file or message the place's folder is the root.
HttpPlaceFiles resolve_book(ServerState& state, const std::string& document) {
  return http_place_files(state, {document, "", std::nullopt, std::nullopt, std::nullopt});
}

// Blanks private environment values that occur in the globals before they go into an answer.
// `globals` is taken by value, so the store keeps the real ones. The environments are loaded for
// the place's folder, so the place decides which values count as private.
requests::Globals masked_globals(requests::Globals globals, const HttpPlaceFiles& files) {
  const auto secrets =
      requests::private_value_list(requests::load_http_environments(files.place.folder, files.place.root));
  for (auto& [name, value] : globals) value = requests::blank_private_values(std::move(value), secrets);
  return globals;
}

requests::SendHooks hooks_for(ServerState& state, const HttpPlaceFiles& files, const std::string& request) {
  requests::SendHooks hooks;
  // `files` and `request` are copied because the hooks run after hooks_for has returned; `state`
  // is held by reference and must outlive them.
  hooks.progress = [&state, files, request](const model::http::Progress& progress) {
    publish_http_progress(state, files.session_id, files.document, files.place.place, request, progress);
  };
  hooks.sent = [&state, files](const model::http::Exchange& exchange) {
    publish_http_sent(state, files.session_id, files.document, exchange);
  };
  hooks.now = [] { return server_now(); };
  return hooks;
}

model::http::Exchange send_one(ServerState& state, const HttpPlaceFiles& files, requests::SendOrder order) {
  const auto hooks = hooks_for(state, files, order.request);
  return requests::send_http_request(state.features().http_store, files.place, order, hooks);
}

}  // namespace

void publish_http_sent(ServerState& state, std::optional<std::string> session_id, std::string document_id,
                       const model::http::Exchange& exchange) {
  // The event changes nothing in the store, so it asks for no save. The lambda moves the ids out,
  // which makes it good for a single call.
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.skip_save = true;
    changes.push(std::move(session_id), std::move(document_id), model::HttpSent{exchange});
  });
}

model::http::Exchange handle_http_send(ServerState& state, const model::HttpSendParams& p) {
  const auto files =
      http_place_files(state, {p.document, p.page, p.file, message_pair(p.thread, p.message), p.block});
  // Filled by position: a change to the fields of SendOrder has to be followed here and in
  // handle_http_run.
  requests::SendOrder order{p.source, p.request, p.env, p.by, p.thread, p.message, p.set, p.off};
  return send_one(state, files, std::move(order));
}

model::HttpRunResult handle_http_run(ServerState& state, const model::HttpRunParams& p) {
  const auto files =
      http_place_files(state, {p.document, p.page, p.file, message_pair(p.thread, p.message), p.block});
  // The text is taken once, so the list of requests stays fixed for the whole run even if the file
  // changes meanwhile.
  const std::string text = requests::requests_text(files.place, p.source);
  model::HttpRunResult result;
  for (const auto& request : requests::parse_http_file(text).requests) {
    requests::SendOrder order{text, request.key, p.env, p.by, p.thread, p.message, {}, {}};
    result.exchanges.push_back(send_one(state, files, std::move(order)));
    // The failed exchange stays in the result as its last one: of A, B and C with B failing, A and
    // B are returned, stopped_at is B, and C is not sent.
    if (requests::exchange_failed(result.exchanges.back())) {
      result.stopped_at = request.key;
      break;
    }
  }
  return result;
}

requests::PlaceHistory handle_http_history(ServerState& state, const model::HttpPlaceParams& params) {
  const auto files = resolve(state, params);
  return state.features().http_store.history(files.place.root, files.place.place);
}

requests::Globals handle_http_globals(ServerState& state, const model::HttpPlaceParams& params) {
  const auto files = resolve(state, params);
  return masked_globals(state.features().http_store.globals(files.place.root), files);
}

requests::Globals handle_http_global_set(ServerState& state, const model::HttpGlobalSetParams& params) {
  const auto files = resolve_book(state, params.document);
  // One hold of the store's lock from the read to the save: two sets at once both stay.
  auto globals = state.features().http_store.update_globals(files.place.root, [&](requests::Globals& globals) {
    // No value means delete, and erasing a name that is not there changes nothing.
    if (params.value) globals[params.name] = *params.value;
    else globals.erase(params.name);
  });
  return masked_globals(std::move(globals), files);
}

requests::CookieList handle_http_cookies(ServerState& state, const model::HttpPlaceParams& params) {
  const auto files = resolve(state, params);
  return state.features().http_store.cookies(files.place.root);
}

requests::CookieList handle_http_cookies_delete(ServerState& state, const model::HttpCookieDeleteParams& params) {
  const auto files = resolve_book(state, params.document);
  state.features().http_store.delete_cookies(files.place.root, params.key);
  // Read after the delete, so the answer shows what is left in the book.
  return state.features().http_store.cookies(files.place.root);
}

model::HttpEnvListing handle_http_env(ServerState& state, const model::HttpPlaceParams& params) {
  const auto files = resolve(state, params);
  const auto environments = requests::load_http_environments(files.place.folder, files.place.root);
  model::HttpEnvListing listing;
  for (auto& name : requests::environment_names(environments)) {
    // `$shared` is left out of the names, though the public environments below are passed on
    // unfiltered.
    if (name != "$shared") listing.names.push_back(std::move(name));
  }
  listing.public_ = environments.public_envs;
  for (const auto& [name, variables] : environments.private_envs) {
    // Creating the entry first also lists an environment without variables. Of private
    // environments only the variable names go out, not the values.
    auto& names = listing.private_[name];
    for (const auto& [variable, value] : variables) names.push_back(variable);
  }
  return listing;
}

model::HttpWriteResult handle_http_write(ServerState& state, const model::HttpWriteParams& params) {
  const auto files = http_place_files(state, {params.document, "", params.file, std::nullopt, std::nullopt});
  // Naming a file takes the branch of http_place_files that fills `file` or throws, so it is set
  // here.
  const auto& path = *files.place.file;
  const std::string disk = fs::read_file(path);
  std::string text = params.source;
  if (disk != params.base) {
    auto merged = merge::merge_file_texts(params.base, params.source, disk, false);
    // Keeping one side of a conflict would lose the other's edit: nothing is written.
    if (!merged.conflicts.empty()) throw Error("the file changed on disk in the lines you edited; reload it");
    text = std::move(merged.text);
  }
  // A text equal to the disk's is not written again. The answer carries the text the file now
  // holds, which after a merge differs from the source sent.
  if (text != disk) write_atomically(path, text);
  return {text};
}

std::optional<std::filesystem::path> http_body_file(ServerState& state, const std::string& document,
                                                    const std::optional<std::string>& thread, const std::string& id) {
  try {
    // Only the thread matters, to find the document. The empty message id just ends up in the
    // place's name, which the body lookup does not use.
    auto pair = thread ? std::optional(std::make_pair(*thread, std::string())) : std::nullopt;
    const auto files = http_place_files(state, {document, "", std::nullopt, pair, std::nullopt});
    return state.features().http_store.body_file(files.place.root, id);
  } catch (const Error&) {
    // An unknown document or comment thus reads as no body; exceptions of other types still pass
    // through.
    return std::nullopt;
  }
}

}  // namespace zenip::server
