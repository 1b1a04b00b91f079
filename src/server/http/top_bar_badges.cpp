/*
 * Works out the top bar's badge texts from a document's session, its count of open questions and
 * its threads, then writes those that are not empty as JSON. bar_badge_words filters the threads
 * down to those that concern the page and counts them in one pass; conversations_label turns the
 * counts into words. An empty string stands for "no badge" throughout.
 */
#include "server/http/top_bar_badges.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <variant>

#include "server/documents/documents.hpp"
#include "server/statuses/unread_dot.hpp"

namespace zenip::server::http {

// With 3 open, 1 unread and the groups quiet, needs, quiet, the label is "Conversations 3 · 1
// unread · 1 need you · 2 quiet". Zero counts are left out, except the open one, which is written
// even as 0.
std::string conversations_label(std::size_t open, std::size_t unread, const std::optional<std::vector<model::ConversationGroup>>& groups) {
  std::string label = "Conversations " + std::to_string(open);
  if (unread > 0) label += " · " + std::to_string(unread) + " unread";
  if (!groups) return label;
  // In the order the pages sort the groups (statuses.ts), the open one left out.
  using Group = model::ConversationGroup;
  constexpr std::array<std::pair<Group, std::string_view>, 4> named{
      {{Group::needs, "need you"}, {Group::quiet, "quiet"}, {Group::working, "working"}, {Group::waiting, "waiting"}}};
  for (const auto& [group, name] : named) {
    const auto count = std::ranges::count(*groups, group);
    if (count > 0) label += " · " + std::to_string(count) + ' ' + std::string(name);
  }
  return label;
}

namespace {

// The pages a thread is about: its context's and its references' (threads.ts, pagesOf).
std::set<std::string> pages_of(const model::Comment& thread) {
  std::set<std::string> pages;
  for (const auto& entry : thread.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) pages.insert(page->page);
  }
  for (const auto& ref : thread.refs) {
    if (ref.page) pages.insert(*ref.page);
  }
  return pages;
}

}  // namespace

BarBadgeWords bar_badge_words(ServerState& state, const model::Document& document, const std::optional<model::Session>& session,
                              std::string_view page, std::size_t open_questions) {
  BarBadgeWords words;
  // A closed session adds no requests and no agents, but it is still handed to the unread test
  // below.
  const model::Session* live = session && !session->closed ? &*session : nullptr;
  // The requests not decided and the questions blocks, in one list.
  std::size_t waiting = open_questions;
  if (live) {
    // Two undecided requests and one questions block give "Waiting for you (3)"; without a live
    // session the questions count alone.
    waiting += static_cast<std::size_t>(std::ranges::count_if(live->permissions, [](const model::PermissionRequest& request) { return !request.decision; }));
  }
  if (waiting > 0) words.waiting = "Waiting for you (" + std::to_string(waiting) + ")";
  if (live) {
    const auto attached = std::ranges::count_if(live->collaborators, [](const model::Collaborator& agent) { return !agent.left_at; });
    if (attached > 0) words.agents = "Agents (" + std::to_string(attached) + ")";
  }
  // The threads the button counts beside a page drawn anew: those about the page and
  // those about the whole book, as `document.get` gives them (a waiting message is no
  // conversation yet).
  const auto listed = document_threads(state, document);
  const UnreadMode mode = read_unread_mode();
  std::size_t shown = 0;
  std::size_t open = 0;
  std::size_t unread = 0;
  std::optional<std::vector<model::ConversationGroup>> groups;
  // Set but empty when statuses are kept, so that the loop knows to gather groups; left unset
  // otherwise.
  if (listed.statuses) groups.emplace();
  for (const model::Comment& thread : listed.threads) {
    if (thread.status == model::CommentStatus::pending) continue;
    const auto pages = pages_of(thread);
    // A thread whose context holds only entries other than pages, and whose references name none,
    // is neither about the whole book nor about this page, and is passed over.
    const bool whole_book = thread.context.empty() && pages.empty();
    if (!whole_book && !pages.contains(std::string(page))) continue;
    ++shown;
    if (thread.status == model::CommentStatus::open) ++open;
    if (shows_unread_dot(thread, session ? &*session : nullptr, mode)) ++unread;
    if (groups) {
      const auto& statuses = **listed.statuses;
      // A thread without a status entry still counts as shown, open or unread, but in no group.
      if (const auto found = statuses.find(thread.id); found != statuses.end()) groups->push_back(found->second.group);
    }
  }
  // Judged by the threads shown, not the open ones: a page whose threads are all settled still
  // gets "Conversations 0".
  if (shown > 0) {
    words.conversations = conversations_label(open, unread, groups);
    words.unread = unread > 0;
  }
  return words;
}

std::string badge_words_json(const BarBadgeWords& words) {
  boost::json::object out;
  if (!words.waiting.empty()) out["waiting"] = words.waiting;
  if (!words.agents.empty()) out["agents"] = words.agents;
  if (!words.conversations.empty()) out["conversations"] = words.conversations;
  if (words.unread) out["unread"] = true;
  // With no badge the result is an empty text, not "{}".
  return out.empty() ? std::string() : boost::json::serialize(out);
}

}  // namespace zenip::server::http
