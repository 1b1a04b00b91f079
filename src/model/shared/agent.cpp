/*
 * Describes agent identities and the notifiers that push to them, and derives the key that tells
 * one agent from another. A Notifier embeds an AgentIdentity, so the identity's table and its
 * equality both take part in the notifier's.
 */
#include "model/shared/agent.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<AgentIdentity>) {
  using A = AgentIdentity;
  // Every field has an omit option, and that is what lets an unknown identity shrink to an empty
  // object; a new field without one would show up in all of them.
  static const Struct s = structure("AgentIdentity", {
      field<&A::label>("label", omit_absent),
      field<&A::kind>("kind", omit_absent),
      field<&A::version>("version", omit_absent),
      field<&A::model>("model", omit_absent),
      field<&A::effort>("effort", omit_absent),
      field<&A::name>("name", omit_absent),
      field<&A::status>("status", omit_absent),
      field<&A::cwd>("cwd", omit_absent),
      field<&A::repo>("repo", omit_absent),
      field<&A::branch>("branch", omit_absent),
      field<&A::workspace>("workspace", omit_absent),
      field<&A::tab>("tab", omit_absent),
      field<&A::pane>("pane", omit_absent),
      field<&A::title>("title", omit_absent),
      field<&A::session>("session", omit_absent),
      field<&A::pid>("pid", omit_absent),
      field<&A::terminal>("terminal", omit_absent),
      field<&A::terminal_bundle>("terminal_bundle", omit_absent),
      field<&A::extra>("extra", defaulted, omit_empty),
  });
  return s;
}

std::optional<std::string> agent_terminal_key(const AgentIdentity& identity) {
  // The order is the rule, and presence counts, not content. With no pane, session "s1" and pid 42
  // the key is "s1"; with the pid alone it is "42". Changing the order would change the keys of
  // agents that have more than one of these.
  if (identity.pane) return identity.pane;
  if (identity.session) return identity.session;
  if (identity.pid) return std::to_string(*identity.pid);
  return std::nullopt;
}

const Enum& describe(Tag<Transport>) {
  static const Enum e = enumeration<Transport>("Transport", {"herdr"});
  return e;
}

const Struct& describe(Tag<Notifier>) {
  using N = Notifier;
  // Marking briefed as both defaulted and omit_false belongs together: false is left out when
  // written, and the missing key reads back as false.
  static const Struct s = structure("Notifier", {
      field<&N::transport>("transport"),
      field<&N::target>("target"),
      field<&N::kinds>("kinds", defaulted),
      field<&N::agent>("agent", defaulted),
      field<&N::attached_at>("attached_at"),
      field<&N::delivered>("delivered", defaulted),
      field<&N::delivered_at>("delivered_at", omit_absent),
      field<&N::last_thread>("last_thread", omit_absent),
      field<&N::failures>("failures", defaulted),
      field<&N::last_error>("last_error", omit_absent),
      field<&N::skill>("skill", omit_absent),
      field<&N::briefed>("briefed", defaulted, omit_false),
  });
  return s;
}

bool Notifier::operator==(const Notifier&) const = default;

// Compares every member, so it is stricter than agent_terminal_key: two identities with the same
// pane but a different status are unequal here, yet count as one agent by key. Being defaulted, it
// takes in new members by itself.
bool AgentIdentity::operator==(const AgentIdentity&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::AgentIdentity);
ZENIP_CODEC_MADE_HERE(zenip::model::Transport);
ZENIP_CODEC_MADE_HERE(zenip::model::Notifier);
