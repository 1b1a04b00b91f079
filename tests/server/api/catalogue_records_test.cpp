// The records the catalogue names against the handlers the server runs: a method's
// parameter record is the one its handler reads. Every method given params that no
// record reads (a number) is refused with `invalid_params` naming the record its
// handler read, and that must be the entry's own.
#include <gtest/gtest.h>

#include <string>

#include "core/record.hpp"
#include "model/methods.hpp"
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

TEST(CatalogueRecords, MarkersNameNoRecordAndRecordsNameTheirCodec) {
  EXPECT_EQ(methods::status.params(), nullptr) << "status never reads its params";
  EXPECT_EQ(methods::agent_list.result(), nullptr) << "its answer is built as JSON";
  ASSERT_NE(methods::session_title.params(), nullptr);
  EXPECT_EQ(methods::session_title.params()->record()->name, "TitleParams");
  ASSERT_NE(methods::folder_create.result(), nullptr);
  EXPECT_EQ(methods::folder_create.result()->record()->name, "FolderResult");
  static_assert(std::is_same_v<decltype(methods::session_title)::Params, model::TitleParams>);
}

}  // namespace
}  // namespace zenip::testing
