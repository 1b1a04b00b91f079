// The helpers around handlers: the caller from raw params, relative paths refused,
// and the known-entry rule of list answers.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "model/documents/document.hpp"
#include "server/api/frame.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

TEST(Frame, TheCallerIsReadFromRawParamsOrIsNone) {
  // The extra member `x` does not spoil the caller: label and pid are still read.
  auto caller = server::api::caller_identity(json::parse(R"({"caller":{"label":"Claude Code","pid":4711,"x":1}})"));
  ASSERT_TRUE(caller.has_value());
  EXPECT_EQ(caller->label, "Claude Code");
  EXPECT_EQ(caller->pid, 4711u);
  // Each of these must give none instead of throwing: a number or null as the caller, a label
  // outside it, params that are an array or null, and a caller holding only a negative pid.
  for (const char* none : {R"({"caller":5})", R"({"caller":null})", R"({"label":"x"})", "[1]", "null",
                           R"({"caller":{"pid":-1}})"}) {
    EXPECT_FALSE(server::api::caller_identity(json::parse(none)).has_value()) << none;
  }
}

TEST(Frame, RelativePathsAreRefused) {
  // The path comes back normalised: `b/..` cancels out and `.` is dropped.
  EXPECT_EQ(server::api::absolute_path_param("/a/b/../c/./d"), std::filesystem::path("/a/c/d"));
  try {
    server::api::absolute_path_param("docs/page.md");
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(),
              "docs/page.md is relative. The server needs an absolute path; the zenip CLI resolves relative paths "
              "against the directory it runs in");
  }
}

TEST(Frame, KnownEntriesComeBackAsStubs) {
  model::Comment one;
  one.id = "c1";
  one.body = "a";
  // Copied so that the two comments differ in nothing but id and body.
  model::Comment two = one;
  two.id = "c2";
  two.body = "b";
  std::vector<model::CommentEntry> entries{model::ListedComment{one, std::nullopt}, model::ListedComment{two, std::nullopt}};
  const std::string first = server::api::entry_fingerprint(record::to_value(one).as_object(), {});
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The reader claims to know both: c1 with its current fingerprint, so it shrinks to a stub in
  // place, and c2 with one that does not match, so it stays whole.
  server::api::mark_known(entries, {{"c1", first}, {"c2", "0000000000000000"}}, {});
  const json::value written = record::to_value(entries);
  EXPECT_EQ(json::to_compact(written.at(0)), R"({"id":"c1","v":")" + first + R"(","same":true})");
  // The other is whole, with its own fingerprint after its members.
  json::object whole = record::to_value(two).as_object();
  // Texts are compared, so member order counts: `v` has to be added last, and its fingerprint is
  // taken from an object that does not hold `v` yet.
  whole["v"] = server::api::entry_fingerprint(record::to_value(two).as_object(), {});
  EXPECT_EQ(json::to_compact(written.at(1)), json::to_compact(whole));
  // A reader of the answer tells the stub from the thread.
  EXPECT_EQ(record::from_value<std::vector<model::CommentEntry>>(written), entries);
}

TEST(Frame, LeftOutMembersDoNotCountForTheFingerprint) {
  auto a = json::parse(R"({"id":"s1","name":"x","cursor":1,"listeners":2})").as_object();
  auto b = json::parse(R"({"id":"s1","name":"x","cursor":9,"listeners":0})").as_object();
  // With cursor (1 and 9) and listeners (2 and 0) left out, only the equal id and name remain.
  EXPECT_EQ(server::api::entry_fingerprint(a, {"cursor", "listeners"}),
            server::api::entry_fingerprint(b, {"cursor", "listeners"}));
  EXPECT_NE(server::api::entry_fingerprint(a, {}), server::api::entry_fingerprint(b, {}));
}

TEST(Frame, SipHash13OfKnownInputs) {
  // Values of the same function with zero keys as another implementation computes them.
  EXPECT_EQ(server::api::siphash13("abc"), 0xc03bc3a0042630f2ULL);
  // Eleven bytes make one full 8-byte word and a tail of three; "abc" above is a tail alone.
  EXPECT_EQ(server::api::siphash13("abcdefghijk"), 0x14215fc65e2c3bd4ULL);
  EXPECT_EQ(server::api::entry_fingerprint(json::parse(R"({"id":"c1"})").as_object(), {}), "2c5c2683c2a1e7b8");
}

}  // namespace
}  // namespace zenip::testing
