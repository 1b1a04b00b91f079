/*
 * Works out which agents with a channel a message goes to, and what each is told about how it
 * came. Names are first resolved to receivers by walking up the parent links; the names left over
 * then become each receiver's "also sent to" list. The Recipient filled in on that walk is what
 * the delivery note is later worded from, so its optional members decide the text. The remaining
 * functions answer separate questions about a session or a push's entries. Nothing here changes
 * the session passed in.
 */
#include "server/pushes/recipients.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/overloaded.hpp"
#include "server/pushes/push_kinds.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/push_filter.hpp"

namespace zenip::server::pushes {
namespace {

// Compares receivers, not the names written in the message: two names that lead to the same agent
// count as one.
bool listed(const std::vector<Recipient>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const Recipient& r) { return r.name == name; });
}

// Follows a named agent to the one that receives for it: an ended agent's messages go
// to its parent (`meant_for`), a channel-less one's too (`for_subagent`). A parent
// chain that loops ends after as many steps as there are collaborators.
std::optional<Recipient> follow_to_channel(const model::Session& session, const std::string& named) {
  const model::Collaborator* current = model::collaborator_named(session.collaborators, named);
  Recipient recipient;
  // The bound allows one visit more than there are collaborators, so a chain without a loop is
  // never cut short: with 3 collaborators up to 4 visits are made, and a null `current` ends the
  // loop earlier.
  for (std::size_t steps = 0; current && steps <= session.collaborators.size(); ++steps) {
    // Tested before the channel, so an ended agent that still has one recorded is passed over.
    // Example: C has ended, its parent B runs without a channel, B's parent A has one. Naming C
    // gives name A, meant_for C and for_subagent B.
    if (current->left_at) {
      recipient.meant_for = named;
    } else if (!current->channel) {
      recipient.for_subagent = current->name;
    } else {
      recipient.name = current->name;
      return recipient;
    }
    // The chain ends without a channel; the caller then drops this name without an error.
    if (!current->parent) return std::nullopt;
    current = model::collaborator_named(session.collaborators, *current->parent);
  }
  return std::nullopt;
}

}  // namespace

std::vector<Recipient> resolve_recipients(const model::Session& session, const std::vector<std::string>& names,
                                          const std::optional<std::string>& sender) {
  std::vector<Recipient> list;
  if (names.empty()) {
    const model::Collaborator* lead = session_lead(session);
    // `sender` is optional, and an empty optional equals no string, so without a sender nobody is
    // skipped.
    if (lead && lead->channel && lead->name != sender) {
      Recipient recipient;
      recipient.name = lead->name;
      recipient.by_default = true;
      list.push_back(std::move(recipient));
    }
    return list;
  }
  for (const auto& name : names) {
    if (name == sender) continue;
    auto recipient = follow_to_channel(session, name);
    if (!recipient || listed(list, recipient->name)) continue;
    list.push_back(std::move(*recipient));
  }
  // Holds the names as the message wrote them, not the agents that receive for them. For names A
  // and B, both with channels, A's list is B and B's list is A.
  for (auto& recipient : list) {
    for (const auto& name : names) {
      if (name == sender || name == recipient.name || name == recipient.meant_for || name == recipient.for_subagent) {
        continue;
      }
      // A name written twice is told once: A, B, B gives A the list B.
      if (std::find(recipient.also_sent_to.begin(), recipient.also_sent_to.end(), name) == recipient.also_sent_to.end()) {
        recipient.also_sent_to.push_back(name);
      }
    }
  }
  return list;
}

std::vector<Recipient> reachable_agents(const model::Session& session) {
  std::vector<Recipient> list;
  for (const auto& c : session.collaborators) {
    // Filled by position, so a change in the order of Recipient's members has to be followed here.
    if (!c.left_at && c.channel) list.push_back(Recipient{c.name, {}, {}, {}, false});
  }
  return list;
}

std::optional<std::string> delivery_note_lines(const Recipient& recipient) {
  std::vector<std::string> parts;
  if (recipient.meant_for) {
    parts.push_back(fmt::format("meant for {}, which has ended; it came to you as the agent that started it",
                                *recipient.meant_for));
  }
  if (recipient.for_subagent) {
    parts.push_back(fmt::format("for subagent {}: pass it on while it runs, or answer yourself and say so",
                                *recipient.for_subagent));
  }
  if (!recipient.also_sent_to.empty()) {
    parts.push_back(fmt::format("also sent to {}, let them answer for themselves",
                                fmt::join(recipient.also_sent_to, ", ")));
  }
  // `by_default` counts only when no other part applies.
  if (parts.empty()) {
    if (recipient.by_default) return std::nullopt;
    return std::string("written to you");
  }
  return fmt::format("{}", fmt::join(parts, "; "));
}

PushTeam push_team(const model::Session& session, std::string_view name) {
  PushTeam team;
  team.name = std::string(name);
  for (const auto& c : session.collaborators) {
    // Filled whether or not the named agent is the lead; a reader tells the two cases apart by
    // `is_lead`.
    if (!c.left_at && !c.ephemeral && c.role == model::Role::delegate && c.name != name) team.delegates.push_back(c.name);
  }
  const model::Collaborator* lead = session_lead(session);
  team.is_lead = lead && lead->name == name;
  return team;
}

std::optional<std::string> last_thread_of_entries(const std::vector<PushEntry>& entries) {
  using Thread = std::optional<std::string>;
  // Walks from the newest entry back and stops at the first thread found. The visitor has no
  // catch-all, so a payload type that none of its three cases accepts does not compile.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    Thread thread = std::visit(Overloaded{
                                   [](const OneOf<model::CommentAdded, model::CommentReplied> auto& message) -> Thread {
                                     return message.comment->id;
                                   },
                                   [](const model::QuestionsAnswered& answered) -> Thread {
                                     // The answered block's own thread goes before the one the
                                     // reply is made in.
                                     if (answered.thread) return *answered.thread;
                                     if (answered.reply_in) return *answered.reply_in;
                                     return std::nullopt;
                                   },
                                   [](const NoThreadMessage auto&) -> Thread { return std::nullopt; },
                               },
                               it->event.payload);
    if (thread) return thread;
  }
  return std::nullopt;
}

std::vector<PushEntry> filter_push_entries(std::vector<PushEntry> entries, const model::Notifier& channel) {
  // An entry with a line is kept without asking the channel.
  std::erase_if(entries, [&](const PushEntry& entry) { return !entry.line && !push_kind_passes(channel, entry.event); });
  return entries;
}

}  // namespace zenip::server::pushes
