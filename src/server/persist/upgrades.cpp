#include "server/persist/upgrades.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <optional>

#include "core/text.hpp"
#include "model/agents/collaborator.hpp"
#include "model/events/event.hpp"
#include "model/events/event_comment.hpp"

namespace zenip::server::persist {

namespace {

std::string name_from(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
      if (gap && !out.empty()) out += '-';
      out += c;
      gap = false;
    } else if (u >= 'A' && u <= 'Z') {
      if (gap && !out.empty()) out += '-';
      out += text::ascii_lower(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return out;
}

}  // namespace

void strip_comment_copy(model::Comment& comment) { model::reduce_for_log(comment); }

void compact_store(Store& store) {
  std::erase_if(store.events, [](const model::Event& event) { return model::is_transient(event.payload); });
  for (model::Event& event : store.events) {
    std::visit(
        [](auto& payload) {
          if constexpr (requires { payload.comment; }) strip_comment_copy(*payload.comment);
        },
        event.payload);
  }
  for (model::Session& session : store.sessions) {
    for (model::Collaborator& collaborator : session.collaborators) {
      if (collaborator.left_at) collaborator.channel.reset();
    }
  }
  store.compact_log = true;
}

void upgrade_old_links(Store& store) {
  if (store.old_links) return;
  store.old_links = OldLinks{store.counters.comment, store.counters.reply};
}

void upgrade_read_tracking(Store& store) {
  if (store.read_tracking) return;
  for (model::Comment& comment : store.comments) {
    time::Timestamp latest = comment.created_at;
    for (const model::Reply& reply : comment.replies) latest = std::max(latest, reply.created_at);
    comment.seen_at = latest;
  }
  store.read_tracking = true;
}

void upgrade_session_notifier(model::Session& session) {
  if (!session.collaborators.empty() || !session.notifier) return;
  const model::Notifier& notifier = *session.notifier;
  model::Collaborator lead;
  lead.name = collaborator_base_name(notifier.agent);
  lead.color = model::pick_collaborator_color(lead.name, {});
  lead.role = model::Role::lead;
  lead.agent = notifier.agent;
  lead.channel = notifier;
  lead.state = model::state_from_status(notifier.agent.status);
  lead.joined_at = notifier.attached_at;
  session.collaborators.push_back(std::move(lead));
}

std::string collaborator_base_name(const model::AgentIdentity& agent) {
  std::string_view source;
  if (agent.name) {
    source = *agent.name;
  } else if (agent.kind) {
    source = *agent.kind;
  } else if (agent.label) {
    source = *agent.label;
    source = source.substr(0, source.find(' '));
  }
  std::string name = name_from(source);
  return name.empty() ? "agent" : name;
}

namespace {

// The number of an id of the kind `letter` ("c12" gives 12); 0 for any other text.
std::uint64_t id_number(std::string_view id, char letter) {
  if (id.size() < 2 || id.front() != letter) return 0;
  std::uint64_t number = 0;
  auto [end, failure] = std::from_chars(id.data() + 1, id.data() + id.size(), number);
  return failure == std::errc() && end == id.data() + id.size() ? number : 0;
}

void raise_to(std::uint64_t& counter, std::string_view id, char letter) {
  counter = std::max(counter, id_number(id, letter));
}

}  // namespace

void raise_counters_to_ids(Store& store) {
  Counters& counters = store.counters;
  for (const auto& session : store.sessions) raise_to(counters.session, session.id, 's');
  for (const auto& document : store.documents) raise_to(counters.document, document.id, 'd');
  for (const auto& comment : store.comments) {
    raise_to(counters.comment, comment.id, 'c');
    for (const auto& reply : comment.replies) raise_to(counters.reply, reply.id, 'r');
  }
  for (const auto& attachment : store.attachments) raise_to(counters.attachment, attachment.id, 'a');
}

void apply_load_upgrades(Store& store) {
  raise_counters_to_ids(store);
  upgrade_old_links(store);
  upgrade_read_tracking(store);
  for (model::Session& session : store.sessions) upgrade_session_notifier(session);
}

}  // namespace zenip::server::persist
