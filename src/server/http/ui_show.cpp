/*
 * Brings a document before the human: through a tab already connected, else through the running
 * desktop app, else by launching that app. The tab registry decides which case holds, and
 * handle_ui_show turns each into a ShowResult telling what was reached and why it went no further.
 * Requests to the app and its launch go through run_blocking, so that the coroutine waits without
 * holding its thread, and their errors come back as text in the result. ui_show_method is the way
 * in from the method table and settles the document first.
 */
#include "server/http/ui_show.hpp"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <variant>

#include "app_client/client.hpp"
#include "app_client/open_in_app.hpp"
#include "model/documents/document_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

namespace ui_detail {

// The value not_installed stands for every launch that failed, not only for a missing program.
enum class Launch { off, not_installed, launched };

}  // namespace ui_detail

namespace {

using ui_detail::Launch;

// Starts zenip_app beside this program (with the home it needs). Once it runs, its
// first page connects as a tab and the registry hands it the document noted as pending.
Launch launch_desktop_app() {
  switch (app_client::launch_app()) {
    case app_client::LaunchOutcome::off:
      return Launch::off;
    case app_client::LaunchOutcome::failed:
      return Launch::not_installed;
    case app_client::LaunchOutcome::started:
      break;
  }
  return Launch::launched;
}

// Asks the running app to open the address, or without one to raise its window; the
// failure text, or none on success. Built outside the coroutine that awaits it.
std::function<void()> app_channel_work(std::optional<std::string> address, std::optional<std::string>& failure) {
  // The address moves into the work, but the failure is written through a reference: the caller's
  // variable must live until the work has run. ask_app_to_show sees to that by awaiting the work
  // in the frame that holds the variable.
  return [address = std::move(address), &failure] {
    try {
      if (address) {
        app_client::app_open(*address);
      } else {
        app_client::app_raise();
      }
    } catch (const Error& error) {
      failure = error.message();
    }
  };
}

async::Task<std::optional<std::string>> ask_app_to_show(async::Runtime& runtime, std::optional<std::string> address) {
  // With desktop actions off the app is not contacted at all; a request to raise it still leaves a
  // log entry.
  if (app_client::desktop_disabled()) {
    if (!address) app_client::open_desktop_log("raise app");
    co_return std::string("desktop actions are off");
  }
  std::optional<std::string> failure;
  std::function<void()> work = app_channel_work(std::move(address), failure);
  // Errors from the app are already caught inside the work; this catches those of handing the work
  // over.
  try {
    co_await runtime.run_blocking(std::move(work));
  } catch (const Error& error) {
    failure = error.message();
  }
  co_return failure;
}

// The tab is "reused", "opened", "pending" or "none"; raised is "tab" when the app came forward,
// else "none".
ShowResult answer(std::string tab, bool shown, std::string raised, std::optional<std::string> browser = std::nullopt,
                  std::optional<std::string> reason = std::nullopt) {
  return ShowResult{std::move(tab), shown, std::move(raised), std::move(browser), std::move(reason)};
}

// Called only once the tab has confirmed the document, so both answers say it is shown, while no
// window is raised.
async::Task<ShowResult> confirmed_in_browser(ServerState& state, std::uint64_t tab) {
  auto holder = state.features().tabs.tab_holder(tab);
  if (!holder) {
    // No browser is identified on this platform; that result is remembered too.
    holder = tabs::UnidentifiedBrowser{};
    // Stored so that the next call for this tab finds a holder and skips this step.
    state.features().tabs.set_tab_holder(tab, *holder);
  }
  if (const auto* known = std::get_if<tabs::KnownBrowser>(&*holder)) {
    co_return answer("reused", true, "none", known->name, "raising a browser window is only implemented on macOS");
  }
  co_return answer("reused", true, "none", std::nullopt, "the browser holding the tab could not be identified");
}

}  // namespace

async::Task<ShowResult> handle_ui_show(ServerState& state, async::Runtime& runtime, std::string document_id,
                                       bool front, bool launch) {
  const std::string address = state.server_url() + "/d/" + document_id;
  tabs::ShowOutcome outcome = state.features().tabs.show_in_tab(document_id, front, launch);
  if (std::holds_alternative<tabs::ShowFound>(outcome)) co_return answer("reused", false, "none");
  if (auto* sent = std::get_if<tabs::ShowSent>(&outcome)) {
    const std::uint64_t tab = sent->tab;
    // Without a confirmation within three seconds the answer is "reused" but not shown; no other
    // tab and no app is tried.
    bool confirmed = co_await sent->confirmation.wait_for(std::chrono::seconds(3));
    if (!confirmed) {
      co_return answer("reused", false, "none", std::nullopt, "the tab did not confirm that it switched to the document");
    }
    // The document is already on the screen here and only the window is left to raise. A failure
    // to raise it therefore keeps shown true and is passed on as the reason.
    if (!state.features().tabs.tab_is_app(tab)) co_return co_await confirmed_in_browser(state, tab);
    auto failure = co_await ask_app_to_show(runtime, std::nullopt);
    if (!failure) co_return answer("reused", true, "tab", "zenip app");
    co_return answer("reused", true, "none", "zenip app", *failure);
  }
  if (std::holds_alternative<tabs::ShowStarting>(outcome)) {
    co_return answer("pending", front, "none", std::nullopt, "a tab started moments ago has not connected yet");
  }
  if (std::holds_alternative<tabs::ShowStartOne>(outcome)) {
    // A running app takes the address directly. Any failure leads on to the launch, and its text
    // is dropped in favour of the launch's own reason.
    auto failure = co_await ask_app_to_show(runtime, address);
    if (!failure) co_return answer("opened", true, "tab", "zenip app");
    // Starts as a failure, so that an exception before the assignment in the work is not taken for
    // a launch.
    Launch launched = Launch::not_installed;
    std::optional<std::string> launch_failure;
    // Inside this block the name hides the parameter launch, which the registry has already been
    // given. The reference to launched holds because the work is awaited here.
    std::function<void()> launch = [&launched] { launched = launch_desktop_app(); };
    try {
      co_await runtime.run_blocking(std::move(launch));
    } catch (const Error& error) {
      launch_failure = error.message();
    }
    if (launched == Launch::launched) co_return answer("opened", true, "tab", "zenip app");
    // No tab will come from this attempt, so the start noted as pending is withdrawn; left in
    // place, it would stand for a tab that never connects.
    state.features().tabs.clear_pending_start();
    // An exception's own words come first, then the switched-off case, and the missing app's
    // message covers the rest.
    std::string reason = launch_failure             ? *launch_failure
                         : launched == Launch::off ? std::string("desktop actions are off")
                                                   : app_client::missing_app_message();
    co_return answer("none", false, "none", std::nullopt, std::move(reason));
  }
  co_return answer("none", false, "none", std::nullopt,
                   front ? "no tab is open and starting one was turned off"
                         : "no tab is open, and a background open does not start one");
}

namespace {

async::Task<json::value> ui_show_method(api::Call& call) {
  auto params = api::read_params<model::UiShowParams>(call.params);
  auto document = find_document_copy(*call.state, params.document);
  // Thrown before the registry is asked, so an unknown document neither switches a tab nor starts
  // the app.
  if (!document) throw api::not_found_error(unknown_document_error(params.document));
  // Takes the id of the document found, not the text the caller gave, since the address is built
  // from it.
  ShowResult result = co_await handle_ui_show(*call.state, *call.runtime, document->id, params.front, params.launch);
  co_return api::write_entry_result<methods::ui_show>(result);
}

}  // namespace

void add_ui_methods(api::MethodTable& table) { table.add(methods::ui_show, ui_show_method); }

}  // namespace zenip::server::http
