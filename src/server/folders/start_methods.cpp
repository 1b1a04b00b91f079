// The start page's methods: `start.places` (where a new document may go), `start.create`
// (a new document's folder, opened at once) and `start.choose` (a folder picked in the
// system's dialog, opened at once). They read the agent tool's files, write folders and
// run the dialog, so each runs on the blocking pool; a failure answers
// `invalid_request` (`git_missing` when git is missing).
#include <boost/asio/awaitable.hpp>

#include "model/documents/document_params.hpp"
#include "model/documents/start.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/documents/documents.hpp"
#include "server/folders/start_folders.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

// Opens the folder as a book document in a session named after it, and answers what
// `document.open` answers.
model::DocumentView open_started_folder(ServerState& state, const std::filesystem::path& folder) {
  model::DocumentOpenParams params;
  params.path = folder.string();
  if (std::string session = slugify_name(folder.filename().string()); !session.empty()) params.session = session;
  return handle_document_open(state, params);
}

async::Task<json::value> start_places(Call& call) {
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [] {
    return write_entry_result<methods::start_places>(model::StartPlaces{handle_start_places()});
  });
}

async::Task<json::value> start_create(Call& call) {
  auto params = read_params<model::CreateParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    return write_entry_result<methods::start_create>(open_started_folder(*state, handle_start_create(params.place, params.name)));
  });
}

async::Task<json::value> start_choose(Call& call) {
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    auto choice = choose_start_folder();
    model::StartChoice answer = model::StartCancelled{};
    if (choice) answer = open_started_folder(*state, *choice);
    return write_entry_result<methods::start_choose>(answer);
  });
}

}  // namespace

void add_start_methods(MethodTable& table) {
  table.add(methods::start_places, start_places);
  table.add(methods::start_create, start_create);
  table.add(methods::start_choose, start_choose);
}

}  // namespace zenip::server::api
