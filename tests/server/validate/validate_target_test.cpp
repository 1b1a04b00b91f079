// The command line's side of `diagram.validate` over a socket pair that answers as a
// server would: what is sent, and answers that are no report.
#include <gtest/gtest.h>

#include <functional>

#include "cli/validate.hpp"
#include "support/socket_pair.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"

namespace zenip::cli {
namespace {

using client::Pair;

// Catches only `Error`; an exception of another type passes through and fails the test. A call
// that returns normally gives "(no failure)", which matches none of the messages expected below.
std::string failure_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no failure)";
}

TEST(ValidateTarget, SendsTheFormatAndRefusesAnAnswerThatIsNoReport) {
  testing::TempDir dir;
  Pair pair;
  // The answer is written before the call, since the same thread plays both sides and would
  // otherwise wait for itself. Its id is the "1" that the request carries.
  pair.answer("{\"id\":\"1\",\"result\":{\"ok\":true,\"unexpected\":1}}\n");
  EXPECT_EQ(failure_of([&] { validate_target(dir / "x.mmd", std::string("mermaid"), pair.client.get()); }),
            "data did not match any variant of untagged enum Validation");
  // The text is compared whole, so the order of the keys and the closing newline count too.
  EXPECT_EQ(pair.received(), "{\"id\":\"1\",\"method\":\"diagram.validate\",\"params\":{\"path\":\"" +
                                 (dir / "x.mmd").string() + "\",\"format\":\"mermaid\"}}\n");
}

TEST(ValidateTarget, TheServersErrorIsTheError) {
  Pair pair;
  pair.answer("{\"id\":\"1\",\"error\":{\"code\":\"invalid_request\",\"message\":\"no\"}}\n");
  EXPECT_EQ(failure_of([&] { validate_target("/x.mmd", std::nullopt, pair.client.get()); }), "no");
}

TEST(ValidateDocument, ADocumentWithoutAPathHasNothingToCheck) {
  Pair pair;
  // No `path` member, a null one and a value that is not an object all have to end in the same
  // message.
  for (const char* answer : {R"({"id":"d1"})", R"({"path":null})", "[]"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(failure_of([&] { validate_document(*pair.client, json::parse(answer)); }), "the document has no path");
  }
  EXPECT_EQ(pair.received(), "") << "nothing is sent";
}

}  // namespace
}  // namespace zenip::cli
