#pragma once
// Notices: lines the server posts into a conversation to tell the human what happened
// around it with the session's agents (joined, left, forwarded, a permission decided,
// fixes learned, settings switched...). A conversation keeps them in posting order.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/dictation/dictation.hpp"
#include "model/shared/permission.hpp"
#include "model/settings/setting_change.hpp"

namespace zenip::model {

enum class NoticeKind {
  joined,
  left,
  forwarded,
  redirected,
  withheld,
  permission,
  learned,
  not_learned,
  switched,
  stopped,
  not_switched,
};
const record::Enum& describe(record::Tag<NoticeKind>);

// Each kind fills only its own fields besides `kind`, `agent` and `at`.
struct Notice {
  NoticeKind kind = NoticeKind::joined;
  std::string agent;  // the agent it is about; empty for learned and not_learned
  std::optional<std::string> to;       // forwarded, redirected: who got it
  std::optional<std::string> message;  // the message concerned, "c412" or "r87"
  Boxed<PermissionRequest> permission;  // as it stood once decided; on the heap
  std::optional<time::Timestamp> released;      // withheld: when the human delivered it anyway
  std::vector<dictation::Replacement> rules;    // learned, not_learned
  Boxed<Change> change;                 // switched, stopped, not_switched; on the heap
  time::Timestamp at;
  bool operator==(const Notice&) const;
};
const record::Struct& describe(record::Tag<Notice>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/notice.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::NoticeKind);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Notice);
