/*
 * Pins the exact text that failures and requests turn into: an Error's joined chain, the compact
 * JSON the command line prints for it, and a client's request.
 */
#include <gtest/gtest.h>

#include "cli/print.hpp"
#include "client/request.hpp"
#include "core/error.hpp"
#include "core/json.hpp"

namespace zenip {
namespace {

TEST(Error, ChainIsJoinedOutermostFirst) {
  Error inner("c");
  // Each context goes in front of what is already there: "c" becomes "b: c", then "a: b: c".
  Error error = inner.context("b").context("a");
  EXPECT_EQ(error.message(), "a: b: c");
  EXPECT_EQ(error.chain(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Error, WithContextWrapsAnyFailure) {
  try {
    with_context("outer", [] { throw std::runtime_error("inner"); });
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "outer: inner");
  }
  // When nothing is thrown, the callable's own value comes back and the context text is dropped.
  EXPECT_EQ(with_context("unused", [] { return 7; }), 7);
}

TEST(FailureOutput, ThreeForms) {
  EXPECT_EQ(json::to_compact(cli::failure_json(Error("c").context("b").context("a"))),
            R"({"error":{"code":"error","message":"a: b: c"}})");
  // Context added around an error that came with its own body stays out of the output, which keeps
  // the body's code and message.
  EXPECT_EQ(json::to_compact(cli::failure_json(Error::from_body({"not_found", "no such page"}).context("ignored"))),
            R"({"error":{"code":"not_found","message":"no such page"}})");
  json::value ready = json::object{{"code", "browser_missing"}, {"message", "m"}, {"hint", "h"}};
  EXPECT_EQ(json::to_compact(cli::failure_json(Error::from_json(ready))),
            R"({"error":{"code":"browser_missing","message":"m","hint":"h"}})");
}

TEST(RequestEnvelope, CompactInFieldOrder) {
  std::string buffer;
  client::write_request_json({"1", "status", json::object{}}, buffer);
  EXPECT_EQ(buffer, R"({"id":"1","method":"status","params":{}})");
}

}  // namespace
}  // namespace zenip
