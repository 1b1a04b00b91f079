#pragma once
// The process-wide cache of pull request cards. Pages, link previews, the methods and
// the wait of an agent all ask for cards again and again; a card is fetched through gh
// at most once per caller's maximum age and handed out again while it is younger than
// that and the local clone's view of the head branch has not moved.
//
// Each pull request has one slot: the last card fetched, behind an asynchronous lock
// that a fetch holds across its run of gh, so concurrent askers for one pull request
// share one fetch and requests for different pull requests never wait for each other.
// Slots live as long as the cache (one per server, in its Features); a failed fetch
// leaves the slot as it was.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <optional>
#include <vector>

#include "core/json.hpp"
#include "git/choice.hpp"
#include "github/local_clones.hpp"
#include "github/pull_ref.hpp"
#include "model/reviews/pull_card.hpp"
#include "model/reviews/pull_request.hpp"
#include "server/async/task.hpp"

namespace zenip::server {

namespace async {
class Runtime;
}

struct PullSlot;

// The slots by repository and number, under `mutex` (held only to find or make one).
struct PullCache {
  std::mutex mutex;
  std::map<std::pair<std::string, std::uint64_t>, std::shared_ptr<PullSlot>> slots;
  // The local clones of the cards' repositories, which say whether a card's head moved.
  github::LocalClones clones;
  // Empties the cache (tests).
  void forget_all();
};

// The card, from the slot when young enough, else fetched (gh and git run on the
// blocking pool, git by the choice of `git`, which outlives the fetch). Fails "GitHub
// is off; turn it on under Settings › GitHub" (no slot made, no gh run), "`{}` names
// no repository", gh's failures ("gh did not answer in time", "gh could not be
// started: …", "gh failed: …"), "gh answered with no JSON: …" or "GitHub has no pull
// request #{} in {}".
async::Task<model::PullStatus> fetch_pull_request(PullCache& cache, git::GitChoiceCache& git, async::Runtime& runtime,
                                                  std::chrono::milliseconds max_age, github::PullRef pull,
                                                  std::vector<std::filesystem::path> folders);

// The kept card when it is younger than `max_age` and the local head still matches;
// none when a fetch holds the slot. Never runs gh; runs git (blocking: call it on the
// blocking pool). Never fails.
std::optional<model::PullStatus> cached_pull_status(PullCache& cache, git::GitChoiceCache& git,
                                                    std::chrono::milliseconds max_age, const github::PullRef& pull,
                                                    const std::vector<std::filesystem::path>& folders);

// The live data of a `github` block.
model::PullBlockData pull_block_data(const std::optional<github::PullRef>& pull,
                                     const std::optional<model::PullStatus>& status);

}  // namespace zenip::server
