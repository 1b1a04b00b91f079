/*
 * Turns the description of the events' payload into the text of a TypeScript module, one interface
 * member for each kind. Naming a payload through the shared `Writer` also declares it there, so
 * `events_file` has to run before `Writer::file` puts the declarations into text. A payload that
 * does not fit the expected shape throws, and no text is returned.
 */
#include "web_events.hpp"

#include <cctype>
#include <set>
#include <stdexcept>
#include <vector>

#include "model/events/event.hpp"

namespace zenip::web_types {

namespace {

// An import list takes bare names only: `Page` passes, while `(Page)[]`, `Page | null` and an
// empty name do not.
bool is_identifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// The keys every event carries beside its kind: the event's own, its payload flattened apart.
std::string envelope(Writer& writer) {
  std::vector<std::string> flattened;
  // `members` puts the payload's type into `flattened`, which is dropped here because each kind
  // adds its own payload.
  std::string body = writer.members(model::describe(record::Tag<model::Event>{}), flattened);
  return "// What every event carries beside its kind's own keys.\nexport interface EventEnvelope {\n" + body + "}\n";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string events_file(Writer& writer) {
  const record::Union& payload = model::describe(record::Tag<model::EventPayload>{});
  // The loops below pair tags and alternatives by index, so both lists must be equally long.
  if (payload.untagged() || payload.tags.size() != payload.alternatives.size()) {
    throw std::runtime_error("the events' payload is not a union tagged by its kind");
  }
  // A set, so a type that several kinds share is imported once, and in sorted order.
  std::set<std::string> imported;
  std::string members;
  for (std::size_t i = 0; i < payload.alternatives.size(); ++i) {
    const std::string type = writer.type_of(*payload.alternatives[i]);
    if (!is_identifier(type))
      throw std::runtime_error("the payload of " + std::string(payload.tags[i]) + " is no record");
    imported.insert(type);
    const std::string kind = quoted(payload.tags[i]);
    // Kind `a` with payload `T` and tag `kind` gives `"a": EventEnvelope & { kind: "a" } & T;`.
    members += "  " + kind + ": EventEnvelope & { " + std::string(payload.tag) + ": " + kind + " } & " + type + ";\n";
  }
  std::string imports;
  for (const auto& type : imported) imports += "  " + type + ",\n";
  std::string kinds;
  std::string transient;
  for (std::size_t i = 0; i < payload.tags.size(); ++i) {
    kinds += "  " + quoted(payload.tags[i]) + ",\n";
    // Asked by position, not by name: `i` must stay the kind's index in the payload union.
    if (model::is_transient(i)) transient += "  " + quoted(payload.tags[i]) + ",\n";
  }
  return "// Made by the build from the events' own description (tools/web_events.cpp): not edited by hand.\n"
         "/* eslint-disable */\n"
         "import type {\n" +
         imports + "} from \"./records\";\n\n" + envelope(writer) +
         "\n// Each event the server tells, by its kind: the envelope, the kind and the kind's own keys.\n"
         "export interface EventsByKind {\n" +
         members +
         "}\n\n"
         "export type EventKind = keyof EventsByKind;\n"
         "export type EventOf<K extends EventKind> = EventsByKind[K];\n"
         "// Any event, told apart by its `kind`.\n"
         "export type ServerEvent = EventsByKind[EventKind];\n\n"
         "// Every kind, in the server's order.\n"
         "export const eventKinds: readonly EventKind[] = [\n" +
         kinds +
         "];\n\n"
         "// The kinds the server only broadcasts, never numbers nor logs: their `seq` is the\n"
         "// cursor at their time.\n"
         "export const transientEventKinds: ReadonlySet<EventKind> = new Set<EventKind>([\n" +
         transient + "]);\n";
}

}  // namespace zenip::web_types
