// The github family: a pull request's card (`github.pull`), the local clone's head of
// its branch (`github.head`), and asking the agent about its failing checks
// (`github.ask`). Each waits for gh or git, which run on the blocking pool.
#include <boost/asio/awaitable.hpp>

#include <algorithm>
#include <functional>
#include <limits>

#include "core/error.hpp"
#include "github/local_clones.hpp"
#include "github/pull_card.hpp"
#include "model/reviews/github_params.hpp"
#include "model/reviews/github_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/async/runtime.hpp"
#include "server/conversations/add.hpp"
#include "server/conversations/thread_changes.hpp"
#include "model/reviews/review_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/features.hpp"
#include "server/github_feature/pending_comments.hpp"
#include "server/pull_cards/pull_cache.hpp"
#include "server/pull_cards/work_folders.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

namespace stdfs = std::filesystem;

// The pull request a link names; `invalid_params` "`{}` is no GitHub pull request".
github::PullRef pull_request_of_link(const std::string& url) {
  // The number 0 is refused along with links that do not parse, so the callers can rely on a pull
  // request number of at least 1.
  auto pull = github::parse_pull_reference(url);
  if (!pull || pull->number == 0) throw api_error_text("invalid_params", "`" + url + "` is no GitHub pull request");
  return *pull;
}

// Caps before the cast: a count above the largest signed 64-bit value, such as 2^63, would
// otherwise come out negative. Smaller values pass unchanged, so 60000 gives one minute.
std::chrono::milliseconds milliseconds_of(std::uint64_t ms) {
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(ms, most)));
}

// Collects the work folders on the blocking pool and resumes with them. Without a document the
// look-up gets nullopt, so it is not tied to one.
async::Task<std::vector<stdfs::path>> folders_for(Call& call, const std::optional<std::string>& document) {
  std::vector<stdfs::path> folders;
  auto state = call.state;
  // Named, not built inside the co_await: GCC 12 destroys such a temporary twice.
  std::function<void()> work = [&] {
    // The view points into the caller's params. It stays valid because the caller's coroutine
    // frame is suspended, and so alive, until this work is done.
    folders = known_work_folders(*state, document ? std::optional<std::string_view>(*document) : std::nullopt);
  };
  co_await call.runtime->run_blocking(std::move(work));
  co_return folders;
}

// The card, or the failure's text.
async::Task<std::variant<model::PullStatus, std::string>> fetch_outcome(Call& call, std::chrono::milliseconds max_age,
                                                                        github::PullRef pull,
                                                                        std::vector<stdfs::path> folders) {
  // Turns a thrown Error into a value, so that each caller decides what a failure means:
  // github_pull answers with an error, while github_ask puts the text into its prompt. Exceptions
  // of other types still pass through. The pull and the folders are taken by value and so belong
  // to this frame across the wait.
  std::optional<std::string> failure;
  try {
    co_return co_await fetch_pull_request(call.state->features().pull_cards, call.state->features().git_choice,
                                          *call.runtime, max_age, std::move(pull), std::move(folders));
  } catch (const Error& error) {
    failure = error.message();
  }
  co_return *failure;
}

// The link is checked before any blocking work, so a bad one fails without a trip to the pool.
// Then come the work folders and, with them, the card, which may be as old as the caller's
// `max_age_ms` allows.
async::Task<json::value> github_pull(Call& call) {
  auto params = read_params<model::GithubPullParams>(call.params);
  auto pull = pull_request_of_link(params.url);
  auto folders = co_await folders_for(call, params.document);
  auto outcome = co_await fetch_outcome(call, milliseconds_of(params.max_age_ms), std::move(pull), std::move(folders));
  if (auto* failure = std::get_if<std::string>(&outcome)) throw api_error_text("github_failed", *failure);
  co_return write_entry_result<methods::github_pull>(std::get<model::PullStatus>(outcome));
}

// Looks for the branch in local clones and fetches no card. An empty `head` is passed on as part
// of a normal answer, not turned into an error.
async::Task<json::value> github_head(Call& call) {
  auto params = read_params<model::GithubHeadParams>(call.params);
  auto pull = pull_request_of_link(params.url);
  auto folders = co_await folders_for(call, params.document);
  std::optional<std::string> head;
  auto state = call.state;
  // The work writes to `head` and reads `params`, `pull` and `folders` by reference. All of them
  // live in this coroutine's frame, and `head` may be read only after the wait below.
  std::function<void()> work = [&] {
    head = state->features().pull_cards.clones.branch_head(*state->features().git_choice.current(), pull.repo,
                                                           params.branch, folders);
  };
  co_await call.runtime->run_blocking(std::move(work));
  co_return write_entry_result<methods::github_head>(model::GithubHead{std::move(head)});
}

// Builds the comment that opens the thread, written in the user's name. Both kinds of anchor carry
// the part "checks", which marks the thread as being about the checks and not the whole block or
// document.
model::CommentAddParams checks_thread(const model::GithubAskParams& params, const github::PullRef& pull,
                                      std::string body) {
  model::CommentAddParams add;
  add.document = params.document;
  add.page = params.page;
  add.body = std::move(body);
  add.author = model::Author::user;
  // With a block the thread hangs on that block, and the excerpt names the pull request: number 42
  // gives "Checks of #42". Without one it hangs on the document.
  if (params.block) {
    model::AnchorBlock anchor;
    anchor.block = *params.block;
    anchor.part = "checks";
    anchor.excerpt = "Checks of #" + std::to_string(pull.number);
    add.anchor = std::move(anchor);
  } else {
    add.anchor = model::AnchorDocument{"checks"};
  }
  return add;
}

// GCC 12 inlines the coroutine frame's allocation here (Boost.Asio's, by aligned_alloc)
// but not its class operator delete, which frees it with free(), and takes the pair
// for a mismatch: the report is false, and only this coroutine's ramp gets it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
async::Task<json::value> github_ask(Call& call) {
  auto params = read_params<model::GithubAskParams>(call.params);
  auto pull = pull_request_of_link(params.url);
  auto folders = co_await folders_for(call, params.document);
  // Passes an age of zero where github_pull passes the caller's limit. `pull` is copied, not
  // moved, because the prompt below needs it again.
  auto outcome = co_await fetch_outcome(call, std::chrono::milliseconds(0), pull, std::move(folders));
  // Takes the whole outcome, card or failure text, so a failed fetch still leads to a question to
  // the agent.
  auto add = checks_thread(params, pull, github::failing_checks_prompt(pull, outcome));
  auto state = call.state;
  model::CommentResult result;
  // Both steps run in one job and in this order: the second needs the id the first one made. Its
  // result replaces the first, so the answer shows the comment as it is after auto-resolve was
  // switched on.
  std::function<void()> work = [&] {
    result = handle_comment_add(*state, add);
    result = handle_comment_auto_resolve(*state, result.comment.id, true);
  };
  co_await call.runtime->run_blocking(std::move(work));
  model::GithubAsked asked{std::move(result.comment), std::move(result.url), std::nullopt};
  // The card is moved out only now, after the prompt has been built from it. When the fetch
  // failed, the snapshot stays empty.
  if (auto* status = std::get_if<model::PullStatus>(&outcome)) asked.snapshot = std::move(*status);
  co_return write_entry_result<methods::github_ask>(asked);
}
#pragma GCC diagnostic pop

// The review family's pending-review methods: their task checks what it needs (the
// message, or for `review.github_comment` the place), then runs on the blocking pool;
// failures answer `invalid_request`.
Handler pending_review_method(std::string needs, std::function<json::value(ServerState&, const model::PullParams&)> work,
                              bool needs_place = false) {
  // The captures live in the handler object, not in the coroutine's frame, so the handler must
  // outlive every call it has started.
  return [needs, work, needs_place](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::PullParams>(call.params);
    auto state = call.state;
    std::function<json::value()> task = [&] {
      // Runs inside the task, so a missing field is answered in the same way as a failure of the
      // work itself. An empty `needs` skips the check.
      if (!needs.empty() && !(needs_place ? params.place.has_value() : params.message.has_value())) throw Error(needs);
      return work(*state, params);
    };
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(task));
  };
}

json::value github_draft(ServerState& state, const model::PullParams& params) {
  return write_entry_result<methods::review_github_draft>(handle_review_github_draft(state, params));
}

json::value github_comment(ServerState& state, const model::PullParams& params) {
  return write_entry_result<methods::review_github_comment>(handle_review_github_comment(state, params));
}

// The work gives nothing back, so the answer is a bare GithubRemoved, sent only when the removal
// did not throw.
json::value github_remove(ServerState& state, const model::PullParams& params) {
  handle_review_github_remove(state, params);
  return write_entry_result<methods::review_github_remove>(model::GithubRemoved{});
}

json::value github_preview(ServerState& state, const model::PullParams& params) {
  // Either field is enough here, which the single-field check of pending_review_method cannot
  // express. That is why this method is registered with an empty `needs`.
  if (!params.message && !params.place) throw Error("review.github_preview needs the message or the place");
  return write_entry_result<methods::review_github_preview>(handle_review_github_preview(state, params));
}

}  // namespace

void add_github_methods(MethodTable& table) {
  table.add(methods::github_pull, github_pull);
  table.add(methods::github_head, github_head);
  table.add(methods::github_ask, github_ask);
  table.add(methods::review_github_draft, pending_review_method("review.github_draft needs the message", github_draft));
  // The trailing `true` makes the check look at the place; without it the message would be
  // demanded under a text that speaks of the place.
  table.add(methods::review_github_comment,
            pending_review_method("review.github_comment needs the place", github_comment, true));
  table.add(methods::review_github_remove, pending_review_method("review.github_remove needs the message", github_remove));
  table.add(methods::review_github_preview, pending_review_method("", github_preview));
}

}  // namespace zenip::server::api
