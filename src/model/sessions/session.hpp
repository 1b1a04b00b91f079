#pragma once
// A session: the documents of one piece of work, and what its agents attach to. It
// owns its collaborators, activities, permission requests, watches, queues, progress
// runs and the notifier through which its lead agent is reached.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/agents/activity.hpp"
#include "model/shared/agent.hpp"
#include "model/agents/collaborator.hpp"
#include "model/shared/permission.hpp"
#include "model/progress/progress.hpp"
#include "model/sessions/queue.hpp"
#include "model/sessions/watch.hpp"

namespace zenip::model {

struct Session {
  ZENIP_RECORD_MEMBERS(Session);
  std::string id;    // "s" and the store's session counter
  std::string name;  // unique among the sessions that are not closed
  std::filesystem::path cwd;  // empty when none was given
  time::Timestamp created_at;
  time::Timestamp updated_at;
  bool closed = false;
  std::optional<std::string> brief;  // shown above the book
  std::optional<std::string> title;  // the tab's title; none: the first document's
  std::optional<Notifier> notifier;  // a copy of the lead's channel
  std::vector<Collaborator> collaborators;  // in joining order, those that left included
  std::optional<time::Timestamp> handed_back_at;
  bool auto_send = true;  // the human's messages go to the agent at once
  bool auto_resolve = false;
  std::vector<Activity> activities;
  std::vector<PermissionRequest> permissions;
  std::vector<Watch> watches;
  std::vector<Queue> queues;
  std::vector<ProgressRun> progress;
  bool operator==(const Session&) const;
};
const record::Struct& describe(record::Tag<Session>);

}  // namespace zenip::model

// Their codecs are made in model/sessions/session.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Session);
