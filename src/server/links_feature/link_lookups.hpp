#pragma once
// The server's memory of link previews: answers kept for a while (10 minutes, 1 for
// an error) and the lookups running now, one per link, which any number of callers
// join. Lives as long as the process; nothing is saved.
//
// Locks: the cache and the running lookups each have their own mutex, held for one
// map operation only, never together and never across a wait. A lookup caches its
// answer before it leaves the running ones, so a caller that finds no running lookup
// finds the answer. A lookup that ends in any way without an answer (its task torn
// down, an exception) still leaves the running ones and caches an error, so its link
// never answers "pending" for good.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

#include "links/unfurl.hpp"
#include "model/pages/link.hpp"
#include "server/async/task.hpp"

namespace zenip::server {
class IntegrationChanges;
class ServerState;
namespace async {
class Runtime;
}

namespace links {

struct AnswerCell;

class LinkLookups {
 public:
  std::optional<model::UnfurlResult> cached(const std::string& url);
  void forget(const std::string& url);
  void forget_all();
  // The answer of the link's running lookup, starting one on `runtime` when none runs.
  std::shared_ptr<AnswerCell> join_or_start(const std::string& url, const zenip::links::LinkKind& kind,
                                            async::Runtime& runtime);
  // Waits for the cell's answer at most `limit`; none when it did not come in time.
  static async::Task<std::optional<model::UnfurlResult>> wait(std::shared_ptr<AnswerCell> cell,
                                                              std::chrono::milliseconds limit);
  std::size_t running() const;

  // What lookups ask the outside world with (tests lead pages to a local server).
  zenip::links::UnfurlContext context;

  struct State;
  LinkLookups();
  ~LinkLookups();

 private:
  std::shared_ptr<State> state_;
};

// The server's (a member of its Features).
LinkLookups& link_lookups(ServerState& state);

// Empties the lookups' cache after every change of an integration's switch, however
// it was made: answers given under the old switches are not served again.
void forget_on_integration_change(IntegrationChanges& changes, LinkLookups& lookups);

// How long one call waits for an answer: ZENIP_LOOKUP_ANSWER_MS (digits after an
// optional "+"), else 10 seconds. Read on every call.
std::chrono::milliseconds lookup_answer_wait();

}  // namespace links
}  // namespace zenip::server
