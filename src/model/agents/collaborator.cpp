/*
 * Describes the collaborator record and its two enums for reading and writing, and holds the rules
 * for naming, finding and colouring collaborators in a session's list. The helpers only read the
 * list they are given and treat an entry without `left_at` as active; entries that have left give
 * up their name and colour. A new collaborator's name should be settled before its colour, because
 * the colour is derived from the name.
 */
#include "model/agents/collaborator.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace zenip::model {

using namespace record;

// The texts are matched to the enumerators by their order alone, so a change to the order in the
// enum must be made here as well.
const Enum& describe(Tag<Role>) {
  static const Enum e = enumeration<Role>("Role", {"lead", "delegate", "subagent"});
  return e;
}

const Enum& describe(Tag<AgentState>) {
  static const Enum e = enumeration<AgentState>("AgentState", {"working", "asking", "done", "idle"});
  return e;
}

namespace {
// `omit_if` on a field of `Collaborator` is given the whole record, so this passes its `control`
// on to `is_empty`.
bool control_empty(const Collaborator& c) { return is_empty(c.control); }
}  // namespace

// Most optional fields vanish when absent, and `ephemeral` and `wrote` vanish when false; their
// `defaulted` lets a record without those keys be read back as false.
const Struct& describe(Tag<Collaborator>) {
  using C = Collaborator;
  static const Struct s = structure("Collaborator", {
      field<&C::name>("name"),
      field<&C::role>("role"),
      field<&C::parent>("parent", omit_absent),
      field<&C::agent>("agent", defaulted),
      field<&C::channel>("channel", omit_absent),
      field<&C::task>("task", omit_absent),
      field<&C::thread>("thread", omit_absent),
      field<&C::worktree>("worktree", omit_absent),
      field<&C::subagent_id>("subagent_id", omit_absent),
      field<&C::state>("state", omit_absent),
      field<&C::state_since>("state_since", omit_absent),
      field<&C::starting>("starting", omit_absent),
      field<&C::woke_at>("woke_at", omit_absent),
      field<&C::active_at>("active_at", omit_absent),
      field<&C::active_by>("active_by", omit_absent),
      field<&C::context_left>("context_left", omit_absent),
      field<&C::color>("color"),
      field<&C::ephemeral>("ephemeral", defaulted, omit_false),
      field<&C::wrote>("wrote", defaulted, omit_false),
      field<&C::joined_at>("joined_at"),
      field<&C::left_at>("left_at", omit_absent),
      field<&C::request>("request", omit_absent),
      field<&C::asking_in>("asking_in", omit_absent),
      field<&C::done_here>("done_here", omit_absent),
      field<&C::done_here_told>("done_here_told", omit_absent),
      field<&C::control>("control", defaulted, omit_if<&control_empty>()),
  });
  return s;
}

namespace {

// The `left_at` test sits here so that colours and names follow the same idea of who is active.
bool held(const std::vector<Collaborator>& collaborators, auto&& matches) {
  return std::any_of(collaborators.begin(), collaborators.end(),
                     [&](const Collaborator& c) { return !c.left_at && matches(c); });
}

}  // namespace

std::string pick_collaborator_color(std::string_view name, const std::vector<Collaborator>& collaborators) {
  // The hash fixes the starting place, so the same name begins its search at the same colour each
  // time. With a start of 8 the places tried are 8, 9, 0, 1 and so on up to 7.
  const std::size_t start = text::fnv1a32(name) % collaborator_palette.size();
  for (std::size_t step = 0; step < collaborator_palette.size(); ++step) {
    std::string_view color = collaborator_palette[(start + step) % collaborator_palette.size()];
    // Only another name's colour counts as taken, and only a colour of the palette's form.
    if (!held(collaborators, [&](const Collaborator& c) {
          return c.name != name && c.color.size() == 7 && c.color == color;
        })) {
      return std::string(color);
    }
  }
  // Reached only when active collaborators of other names hold all 10 colours; a colour is then
  // shared.
  return std::string(collaborator_palette[start]);
}

// The pointer goes into the caller's vector and is void once that vector reallocates or is
// destroyed.
const Collaborator* collaborator_named(const std::vector<Collaborator>& collaborators, std::string_view name) {
  const Collaborator* last = nullptr;
  for (const auto& collaborator : collaborators) {
    if (collaborator.name != name) continue;
    if (!collaborator.left_at) return &collaborator;
    // Overwritten by each later match, so with no active bearer the most recently joined one wins.
    last = &collaborator;
  }
  return last;
}

std::string unique_collaborator_name(std::string_view wanted, const std::vector<Collaborator>& collaborators) {
  auto taken = [&](const std::string& name) {
    return held(collaborators, [&](const Collaborator& c) { return c.name == name; });
  };
  std::string name(wanted);
  // With active `a` and `a-2`, `a` gives `a-3`. The suffix is added to `wanted`, not to the last
  // try, so `a-2-3` cannot arise. The loop ends because the list is finite.
  for (unsigned n = 2; taken(name); ++n) name = std::string(wanted) + "-" + std::to_string(n);
  return name;
}

ZENIP_RECORD_MEMBERS_MADE_HERE(Collaborator);
bool Collaborator::operator==(const Collaborator&) const = default;

// `done` and `idle` both become `AgentState::idle`, so this function does not return
// `AgentState::done`.
std::optional<AgentState> state_from_status(const std::optional<std::string>& status) {
  if (!status) return std::nullopt;
  if (*status == "working") return AgentState::working;
  if (*status == "blocked") return AgentState::asking;
  if (*status == "done" || *status == "idle") return AgentState::idle;
  return std::nullopt;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Role);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentState);
ZENIP_CODEC_MADE_HERE(zenip::model::Collaborator);
