#include "server/sessions/push_filter.hpp"

#include <algorithm>
#include <array>

namespace zenip::server {

namespace {

// In the order of the payload's kinds (model/event.hpp).
constexpr std::array<bool, model::event_kind_count> default_pushes = {
    false, false, true,                                 // session_created, _updated, _closed
    false, false, false,                                // document_opened, _changed, _closed
    true,  true,  false, false, false,                  // comment_added, _replied, _resolved, _updated, _discarded
    true,  true,  true,                                 // branch_review_submitted, pull_review_done, review_submitted
    false, false, false,                                // listeners_changed, settings_changed, comments_seen
    false, true,  true,  true,  true,  false, false,    // page_edited, _created, _renamed, _archived, folder_archived,
                                                        // folder_created, folder_moved
    false, true,  true,                                 // diagram_edited, edit_conflict, questions_answered
    true,  true,  true,  false, false,                  // permission_requested, _decided, agent_done_here,
                                                        // agent_status, statuses_changed
    true,  true,  false, true,  true,  true,            // asked, condition_met, review_changed, queue_first,
                                                        // queue_overdue, watch_fired
    false, true,  false, false,                         // progress_updated, progress_ended, http_sent, http_progress
};

}  // namespace

bool pushed_by_default(std::size_t kind_index) {
  return kind_index < default_pushes.size() && default_pushes[kind_index];
}

bool push_kind_passes(const model::Notifier& notifier, const model::Event& event) {
  if (std::holds_alternative<model::EditConflict>(event.payload)) return true;
  const std::size_t index = event.payload.index();
  if (notifier.kinds.empty()) return pushed_by_default(index);
  const std::string_view name = model::event_kinds[index];
  return std::find(notifier.kinds.begin(), notifier.kinds.end(), name) != notifier.kinds.end();
}

std::vector<PendingPush> filter_pending_pushes(std::vector<PendingPush> pending, const model::Notifier& notifier) {
  std::erase_if(pending, [&](const PendingPush& push) {
    return !push.wake && !push_kind_passes(notifier, push.event);
  });
  return pending;
}

}  // namespace zenip::server
