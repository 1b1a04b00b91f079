// The tour for the human: `tour.open` sets the tour up (when it is not there yet) and
// opens its book as the session "tour"; `tour.reset` writes it anew, as `zenip tour
// reset` does, and opens it the same way; `tour.guide` sets it up the same way and starts
// the guide agent in it; `document.start_agent` starts an agent for a
// document of a session in the top folder of the document's repository. A document of
// no session answers `not_found`; every other failure `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "agent/start_prompts.hpp"
#include "core/fs_ops.hpp"
#include "model/documents/document_params.hpp"
#include "model/pages/guide.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "git/branches.hpp"
#include "server/api/answer.hpp"
#include "server/documents/documents.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/state/lookups.hpp"
#include "server/tour_feature/guide_launch.hpp"
#include "tour/tour.hpp"

namespace zenip::server::api {
namespace {

tour::AgentLaunch guide_launch(const std::filesystem::path& folder, const std::string& kind) {
  return {folder, "zenip Tour", "guide", "tour", kind,
          [](const std::string&, bool in_herdr) { return agent::guide_command_prompt(in_herdr); }, "guide.command"};
}

// The tour's book opened as a document of the session "tour".
model::DocumentView open_tour_book(ServerState& state, const ::zenip::tour::TourResult& tour) {
  model::DocumentOpenParams open;
  open.path = tour.book.string();
  open.session = "tour";
  return handle_document_open(state, open);
}

async::Task<json::value> tour_open(Call& call) {
  auto state = call.state;
  std::function<json::value()> work = [state]() -> json::value {
    return write_entry_result<methods::tour_open>(open_tour_book(*state, ::zenip::tour::prepare_tour()));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

async::Task<json::value> tour_reset(Call& call) {
  auto state = call.state;
  std::function<json::value()> work = [state]() -> json::value {
    return write_entry_result<methods::tour_reset>(open_tour_book(*state, ::zenip::tour::reset_tour()));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

async::Task<json::value> tour_guide(Call& call) {
  const auto params = read_params<model::GuideParams>(call.params);
  // Named: a temporary inside the co_await would be destroyed twice by GCC 12.
  auto state = call.state;
  std::function<json::value()> work = [state, kind = params.agent]() -> json::value {
    // The tour is set up before the kind is looked at: a refused kind leaves it there.
    const auto prepared = ::zenip::tour::prepare_tour();
    return write_entry_result<methods::tour_guide>(tour::handle_guide_command(state->features().pane_locks, guide_launch(prepared.path, kind)));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

// The document and the name of its session; not_found "<id> is no document of a session".
std::pair<model::Document, std::string> document_and_session_name(ServerState& state, const std::string& id) {
  auto document = find_document_copy(state, id);
  std::optional<model::Session> session;
  if (document && document->id == id && document->session_id) session = session_by_id(state, *document->session_id);
  if (!session) throw Error::from_body({"not_found", id + " is no document of a session"});
  return {std::move(*document), session->name};
}

// The document's folder (its path when that is a folder, else the path's parent), or
// the top folder of the repository that holds it.
std::filesystem::path agent_folder(const git::GitChoice& git, const model::Document& document) {
  std::error_code error;
  const auto folder = fs::is_directory(document.path, error) ? document.path : document.path.parent_path();
  return git::repository_root_of(git, folder).value_or(folder);
}

async::Task<json::value> document_start_agent(Call& call) {
  const auto params = read_params<model::DocumentStartParams>(call.params);
  auto state = call.state;
  std::function<json::value()> work = [state, params]() -> json::value {
    auto [document, session] = document_and_session_name(*state, params.document);
    tour::AgentLaunch launch{
        agent_folder(*state->features().git_choice.current(), document),
        session,
        session,
        session,
        params.agent,
        [](const std::string& name, bool in_herdr) { return agent::agent_command_prompt(name, in_herdr); },
        "agent.command"};
    return write_entry_result<methods::document_start_agent>(tour::handle_guide_command(state->features().pane_locks, launch));
  };
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
}

}  // namespace

void add_tour_methods(MethodTable& table) {
  table.add(methods::tour_open, tour_open);
  table.add(methods::tour_reset, tour_reset);
  table.add(methods::tour_guide, tour_guide);
  table.add(methods::document_start_agent, document_start_agent);
}

}  // namespace zenip::server::api
