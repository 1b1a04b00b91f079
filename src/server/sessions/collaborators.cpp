/*
 * Keeps a session's list of collaborators consistent as agents join, leave and get listed.
 * add_collaborator and retire_collaborator change the list and finish with refresh_session_lead,
 * so the session's notifier does not keep pointing at a lead that has gone. Leaving only marks a
 * record; pruning later erases some of the marked ones, so pointers into the list do not survive
 * either function. Listing works on pointers into the caller's list and gives back copies.
 */
#include "server/sessions/collaborators.hpp"

#include <algorithm>

#include "model/agents/collaborator.hpp"

namespace zenip::server {
namespace {

bool is_active(const model::Collaborator& c) { return !c.left_at; }

// Drops ephemeral collaborators that left, then the earliest that left beyond the kept number.
void prune_left_collaborators(model::Session& session) {
  auto& all = session.collaborators;
  // Ephemeral ones go before the count below, so they take up none of the kept places.
  std::erase_if(all, [](const model::Collaborator& c) { return c.left_at && c.ephemeral; });
  std::size_t left = std::count_if(all.begin(), all.end(), [](const auto& c) { return c.left_at.has_value(); });
  // Position in the list decides what goes: with 43 marked left, the first three of them are
  // erased and active records in between are stepped over.
  for (auto it = all.begin(); left > kept_left_collaborators && it != all.end();) {
    if (it->left_at) {
      it = all.erase(it);
      --left;
    } else {
      ++it;
    }
  }
}

// One pass of the listing: the collaborators of one kind (active or left) in the order shown.
class RosterOrder {
 public:
  // Both arguments are kept as references and must outlive the object. `out` is shared by the two
  // passes, so the second sees what the first has listed.
  RosterOrder(const std::vector<const model::Collaborator*>& pass, std::vector<model::Collaborator>& out)
      : pass_(pass), out_(out) {}

  void run() {
    std::vector<const model::Collaborator*> roots;
    for (const auto* c : pass_) {
      if (!c->parent) roots.push_back(c);
    }
    for (const auto* root : sorted(roots)) visit(*root);
    // Picks up whoever no root led to, such as an active child whose parent has left and so is not
    // in this pass. Those already shown are skipped by visit.
    for (const auto* c : pass_) visit(*c);
  }

 private:
  static std::vector<const model::Collaborator*> sorted(std::vector<const model::Collaborator*> list) {
    // The stable sort keeps list order between two that joined at the same time.
    std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) {
      bool a_lead = a->role == model::Role::lead;
      bool b_lead = b->role == model::Role::lead;
      if (a_lead != b_lead) return a_lead;
      return a->joined_at < b->joined_at;
    });
    return list;
  }

  // The name alone is not enough: a name becomes free once its holder leaves, so an active and a
  // left record may share it. The joining time tells them apart.
  bool listed(const model::Collaborator& c) const {
    return std::any_of(out_.begin(), out_.end(),
                       [&](const auto& o) { return o.name == c.name && o.joined_at == c.joined_at; });
  }

  void visit(const model::Collaborator& c) {
    if (listed(c)) return;
    // Listed before its children are visited, which ends the recursion if two records name each
    // other as parent.
    out_.push_back(c);
    std::vector<const model::Collaborator*> children;
    for (const auto* other : pass_) {
      if (other->parent && *other->parent == c.name) children.push_back(other);
    }
    for (const auto* child : sorted(children)) visit(*child);
  }

  const std::vector<const model::Collaborator*>& pass_;
  std::vector<model::Collaborator>& out_;
};

}  // namespace

std::optional<std::string> collaborator_pane_key(const model::Collaborator& collaborator) {
  if (collaborator.agent.pane) return collaborator.agent.pane;
  if (collaborator.channel) return collaborator.channel->target;
  return std::nullopt;
}

model::Collaborator* session_lead(model::Session& session) {
  for (auto& c : session.collaborators) {
    if (is_active(c) && c.role == model::Role::lead) return &c;
  }
  return nullptr;
}

const model::Collaborator* session_lead(const model::Session& session) {
  // The other overload only searches, so casting const away writes nothing, and the result is
  // const again.
  return session_lead(const_cast<model::Session&>(session));
}

model::Collaborator* active_collaborator(model::Session& session, std::string_view name) {
  for (auto& c : session.collaborators) {
    if (is_active(c) && c.name == name) return &c;
  }
  return nullptr;
}

const model::Collaborator* active_collaborator(const model::Session& session, std::string_view name) {
  return active_collaborator(const_cast<model::Session&>(session), name);
}

void take_parent_agent(model::Collaborator& c, const model::Session& session) {
  const auto* source = c.parent ? model::collaborator_named(session.collaborators, *c.parent) : nullptr;
  if (source == nullptr) return;
  // Copied field by field instead of as a whole identity, so the child's own pane stays as it is.
  c.agent.label = source->agent.label;
  c.agent.kind = source->agent.kind;
  c.agent.cwd = source->agent.cwd;
  c.agent.repo = source->agent.repo;
  c.agent.branch = source->agent.branch;
  c.agent.session = source->agent.session;
}

void refresh_session_lead(model::Session& session) {
  const model::Collaborator* lead = session_lead(session);
  if (lead == nullptr || !lead->channel) {
    session.notifier.reset();
    return;
  }
  model::Notifier notifier = *lead->channel;
  // The identity inside the channel is replaced by the lead's current one, so a changed identity
  // reaches the notifier on the next refresh.
  notifier.agent = lead->agent;
  session.notifier = std::move(notifier);
}

std::string add_collaborator(model::Session& session, model::Collaborator collaborator) {
  // The order matters: the name is settled before the record joins the list, where it would clash
  // with itself, and the colour is picked for the final name.
  collaborator.name = model::unique_collaborator_name(collaborator.name, session.collaborators);
  collaborator.color = model::pick_collaborator_color(collaborator.name, session.collaborators);
  std::string name = collaborator.name;
  session.collaborators.push_back(std::move(collaborator));
  refresh_session_lead(session);
  return name;
}

// Walks the subagent tree with a stack instead of recursion. For a lead with subagents a and b, in
// that order, the result reads lead, b, a, since the last one pushed is taken first. A name with
// no active holder gives an empty result.
RetiredAgents retire_collaborator(model::Session& session, std::string_view name, time::Timestamp now) {
  RetiredAgents retired;
  std::vector<std::string> work{std::string(name)};
  while (!work.empty()) {
    std::string next = std::move(work.back());
    work.pop_back();
    model::Collaborator* c = active_collaborator(session, next);
    if (c == nullptr) continue;
    c->left_at = now;
    c->state.reset();
    c->request.reset();
    c->channel.reset();
    // Name and thread are copied out because pruning may erase the record before the caller reads
    // them.
    retired.emplace_back(c->name, c->thread);
    for (const auto& other : session.collaborators) {
      if (is_active(other) && other.role == model::Role::subagent && other.parent == next) {
        work.push_back(other.name);
      }
    }
  }
  // Pruning waits until the walk is over, as erasing inside the loop would invalidate `c` and the
  // iteration.
  prune_left_collaborators(session);
  refresh_session_lead(session);
  return retired;
}

std::vector<model::Collaborator> list_agents_in_order(const std::vector<model::Collaborator>& collaborators) {
  std::vector<model::Collaborator> out;
  for (bool active : {true, false}) {
    std::vector<const model::Collaborator*> pass;
    for (const auto& c : collaborators) {
      if (is_active(c) == active) pass.push_back(&c);
    }
    RosterOrder(pass, out).run();
  }
  return out;
}

}  // namespace zenip::server
