// The records the catalogue names against the handlers the server runs: a method's
// parameter record is the one its handler reads. Every method given params that no
// record reads (a number) is refused with `invalid_params` naming the record its
// handler read, and that must be the entry's own. And the pages' types as the build
// makes them from the records (build/web-types/generated/records.ts, written before the pages
// are bundled): a record's keys with their presence, an enumeration's spellings, a
// tagged union's variants, and each method's parameter and result types; and beside
// them the union of the server's events (generated/events.ts): one member for each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "model/events/event.hpp"
#include "model/catalogue/methods.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// "struct TitleParams", "internally tagged enum Anchor": what a reading error names.
std::string expecting_of(const record::Codec& codec) {
  if (codec.record != nullptr) return codec.record()->expecting;
  if (codec.tagged_union != nullptr) return codec.tagged_union()->expecting;
  return "";
}

TEST(CatalogueRecords, EachMethodReadsTheParameterRecordItsEntryNames) {
  ConversationServer server;
  int checked = 0;
  for (const auto* method : methods::all_methods()) {
    const record::Codec* params = method->params();
    if (params == nullptr) continue;
    SCOPED_TRACE(std::string(method->name));
    const std::string expecting = expecting_of(*params);
    ASSERT_FALSE(expecting.empty()) << "a parameter record is a record or a tagged union";
    json::value reply = server.rpc(json::object{{"method", method->name}, {"params", 7}});
    const auto* error = reply.as_object().if_contains("error");
    // A handler that answers before it reads its params (a feature switched off) is
    // not asked here.
    if (error == nullptr || error->at("code") != "invalid_params") continue;
    const std::string message(error->at("message").as_string());
    // A record the handler reads from the same params first is the one refused.
    const record::Codec* first = method->also_reads();
    const std::string refused = first != nullptr ? expecting_of(*first) : expecting;
    EXPECT_NE(message.find("expected " + refused), std::string::npos) << message;
    ++checked;
  }
  EXPECT_GE(checked, 150) << "most methods read their record first";
}

// The four switches share one shape, and each names its own record when refused.
TEST(CatalogueRecords, EachSwitchNamesItsOwnRecord) {
  ConversationServer server;
  struct Case {
    const char* method;
    json::value params;
    const char* message;
  };
  const std::vector<Case> cases{
      {"session.auto_send", 7, "invalid type: integer `7`, expected struct AutoSendParams"},
      {"session.auto_resolve", 7, "invalid type: integer `7`, expected struct AutoResolveParams"},
      {"session.auto_resolve", json::array{"work"}, "invalid length 1, expected struct AutoResolveParams with 2 elements"},
      {"comment.auto_resolve", 7, "invalid type: integer `7`, expected struct AutoResolveParams"},
      {"comment.check_ins", json::array{"c1"}, "invalid length 1, expected struct CheckInsParams with 2 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    json::object error = server.error(c.method, c.params);
    EXPECT_EQ(error.at("code"), "invalid_params");
    EXPECT_EQ(error.at("message"), c.message);
  }
  EXPECT_EQ(server.call("session.auto_resolve", json::array{"work", true}).at("auto_resolve"), true);
}

TEST(CatalogueRecords, EveryMethodNamesItsResultRecord) {
  for (const auto* method : methods::all_methods()) {
    EXPECT_NE(method->result(), nullptr) << method->name << " names no result record";
  }
}

TEST(CatalogueRecords, MarkersNameNoRecordAndRecordsNameTheirCodec) {
  EXPECT_EQ(methods::status.params(), nullptr) << "status never reads its params";
  ASSERT_NE(methods::status.result(), nullptr);
  EXPECT_EQ(methods::status.result()->record()->name, "StatusAnswer");
  ASSERT_NE(methods::page_save.result(), nullptr);
  EXPECT_EQ(methods::page_save.result()->record()->name, "SaveResult");
  ASSERT_NE(methods::dictation_rules.result(), nullptr);
  EXPECT_EQ(methods::dictation_rules.result()->record()->name, "RulesAnswer");
  ASSERT_NE(methods::agent_list.result(), nullptr);
  EXPECT_EQ(methods::agent_list.result()->record()->name, "AgentListResult");
  ASSERT_NE(methods::session_title.params(), nullptr);
  EXPECT_EQ(methods::session_title.params()->record()->name, "TitleParams");
  ASSERT_NE(methods::folder_create.result(), nullptr);
  EXPECT_EQ(methods::folder_create.result()->record()->name, "FolderResult");
  static_assert(std::is_same_v<decltype(methods::session_title)::Params, model::TitleParams>);
}

std::string generated_file(const char* name) {
  // The build writes them beside the program it builds, in its own folder.
  return fs::read_file(std::filesystem::path(ZENIP_BINARY).parent_path() / "web-types/generated" / name);
}

std::string generated_types() { return generated_file("records.ts"); }

TEST(WebTypes, EachRecordIsDeclaredFromItsDescription) {
  const std::string types = generated_types();
  const char* expected[] = {
      // a required key, and an optional one the pages may leave out or send as null
      "export interface TitleParams {\n  target: string;\n  title?: string | null | undefined;\n}\n",
      "export type Author = \"user\" | \"agent\";\n",
      "export type Anchor =\n  | ({ type: \"node\" } & (Anchor_Node))\n",
      // a method without a parameter record, two with their records, and one whose
      // handler reads the caller's record before its own
      "  \"status\": { params: Record<string, never>; result: StatusAnswer };\n",
      "  \"session.auto_send\": { params: AutoSendParams; result: SessionResult };\n",
      "  \"folder.create\": { params: FolderCreateParams; result: FolderResult };\n",
      "  \"progress.start\": { params: Who & Start; result: ProgressStarted };\n",
      // JSON kept whole, declared once; the pages' own state a stored record keeps whole,
      // with the type the pages read it as; a record's codec written by hand, as the
      // map it stands for
      "export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };\n",
      "  input?: JsonValue | undefined;\n",
      "  peek?: JsonValue | null | undefined;\n",
      "export interface PeekState {\n  comment: string;\n",
      "export type ConversationScroll =\n",
      "  links?: Record<string, LinkTarget> | undefined;\n",
  };
  for (const char* declaration : expected) EXPECT_NE(types.find(declaration), std::string::npos) << declaration;
  // Every value has its type: none is left to the pages to guess.
  EXPECT_EQ(types.find("unknown"), std::string::npos);
}

// The text between `opening` and the next line that closes it ("}" or "]"), or "" when absent.
std::string block_after(const std::string& text, const std::string& opening, const std::string& closing) {
  const auto start = text.find(opening);
  if (start == std::string::npos) return "";
  const auto end = text.find("\n" + closing, start);
  return end == std::string::npos ? "" : text.substr(start + opening.size(), end - start - opening.size() + 1);
}

TEST(WebTypes, EachEventKindIsAMemberOfTheEventsUnionWithItsKeys) {
  const std::string events = generated_file("events.ts");
  const std::string types = generated_types();
  // The envelope every event carries, and members whose keys are their payload record's.
  for (const char* expected : {
           "export interface EventEnvelope {\n  seq: number;\n  ts: string;\n"
           "  session_id?: string | null | undefined;\n  document_id?: string | null | undefined;\n}\n",
           "  \"listeners_changed\": EventEnvelope & { kind: \"listeners_changed\" } & "
           "EventPayload_ListenersChanged;\n",
           "  \"edit_conflict\": EventEnvelope & { kind: \"edit_conflict\" } & EventPayload_EditConflict;\n",
           "export type ServerEvent = EventsByKind[EventKind];\n",
           "} from \"./records\";\n",
       }) {
    EXPECT_NE(events.find(expected), std::string::npos) << expected;
  }
  EXPECT_NE(types.find("export interface EventPayload_ListenersChanged {\n  count: number;\n}\n"), std::string::npos);
  // Every kind the server tells, once, in its order; those it only broadcasts apart.
  const std::string members = block_after(events, "export interface EventsByKind {\n", "}");
  const std::string kinds = block_after(events, "export const eventKinds: readonly EventKind[] = [\n", "]");
  const std::string transient =
      block_after(events, "export const transientEventKinds: ReadonlySet<EventKind> = new Set<EventKind>([\n", "]");
  std::string listed;
  std::string broadcast;
  std::size_t member_lines = 0;
  for (std::size_t i = 0; i < model::event_kinds.size(); ++i) {
    const std::string kind = "\"" + std::string(model::event_kinds[i]) + "\"";
    SCOPED_TRACE(kind);
    const auto member = members.find("  " + kind + ": EventEnvelope & { kind: " + kind + " } & ");
    ASSERT_NE(member, std::string::npos);
    // The member names its payload's record, which records.ts declares.
    const auto name_at = members.find(" } & ", member) + 5;
    const std::string payload = members.substr(name_at, members.find(";\n", name_at) - name_at);
    EXPECT_NE(types.find("export interface " + payload + " {"), std::string::npos) << payload;
    EXPECT_NE(events.find("  " + payload + ",\n"), std::string::npos) << "imported: " << payload;
    listed += "  " + kind + ",\n";
    if (model::is_transient(i)) broadcast += "  " + kind + ",\n";
    ++member_lines;
  }
  EXPECT_EQ(kinds, listed);
  EXPECT_EQ(transient, broadcast);
  EXPECT_EQ(std::count(members.begin(), members.end(), '\n'), static_cast<std::ptrdiff_t>(member_lines));
  EXPECT_NE(broadcast.find("\"session_updated\""), std::string::npos);
  EXPECT_EQ(broadcast.find("\"comment_added\""), std::string::npos);
}

}  // namespace
}  // namespace zenip::testing
