/*
 * Runs lists of request attempts through the functions that judge them and compares the complete
 * results, down to the spacing of the output text. Each attempt carries a body, a status and a
 * flag for the bearer form; one attempt is picked as the best, and each step turns it into a
 * result of its own. The last tests use a fixture with a config file, because the form that worked
 * is written there and read back by later calls.
 */
#include "integrations/figma_checks.hpp"

#include <gtest/gtest.h>

#include "integrations/support.hpp"

namespace zenip::integrations {
namespace {

using testing::ChecksTest;

// The flag tells which header carried the token: false for X-Figma-Token, true for Authorization:
// Bearer. Status 0 marks a request that got no HTTP answer.
FigmaAttempt token(std::uint16_t status, std::string body) { return {std::move(body), status, false}; }
FigmaAttempt bearer(std::uint16_t status, std::string body) { return {std::move(body), status, true}; }

CheckResult failed(std::string step, std::string fail, std::string out) {
  return CheckResult{.step = step, .status = "failed", .out = out, .fail = fail};
}

TEST(FirstLine, StopsAtTheLineFeedAndAfter200Characters) {
  EXPECT_EQ(first_line("one\r\ntwo"), "one");
  // A carriage return is dropped only in front of a line feed; alone it neither ends the line nor
  // goes away.
  EXPECT_EQ(first_line("one\rtwo"), "one\rtwo");
  EXPECT_EQ(first_line(""), "");
  EXPECT_EQ(first_line(std::string(300, 'a')), std::string(200, 'a'));
  // The limit counts characters, not bytes. Each letter here takes two bytes in UTF-8, so 201
  // letters are 402 bytes and the 200 that stay end at byte 400.
  std::string letters;
  for (int i = 0; i < 201; ++i) letters += "\u00e9";
  EXPECT_EQ(first_line(letters), letters.substr(0, 400));
}

TEST(FigmaAuthSetting, ReadsTrimmedIgnoringCase) {
  EXPECT_EQ(parse_figma_auth("  Bearer "), FigmaAuth::bearer);
  EXPECT_EQ(parse_figma_auth("X-FIGMA-TOKEN"), FigmaAuth::x_figma_token);
  EXPECT_EQ(parse_figma_auth("token"), std::nullopt);
  EXPECT_EQ(parse_figma_auth(""), std::nullopt);
}

TEST(BestAttempt, PrefersWorkingThenForbiddenThenOtherThenRefused) {
  // A 403 with the body "Invalid token" ranks with the refused attempts, like a 401, so the 500 at
  // index 1 wins. The result points into the vector, and push_back can move the elements, so
  // best_attempt is asked again after each addition.
  std::vector<FigmaAttempt> attempts{token(401, ""), token(500, ""), bearer(403, "Invalid token")};
  EXPECT_EQ(best_attempt(attempts), &attempts[1]);
  attempts.push_back(bearer(403, "Forbidden"));
  EXPECT_EQ(best_attempt(attempts), &attempts[3]);
  attempts.push_back(token(200, ""));
  EXPECT_EQ(best_attempt(attempts), &attempts[4]);
  // Among attempts of equal rank the first one stays the best.
  std::vector<FigmaAttempt> refused{token(401, "a"), bearer(401, "b")};
  EXPECT_EQ(best_attempt(refused), &refused[0]);
  EXPECT_EQ(best_attempt({}), nullptr);
}

TEST(FigmaChecks, EvaluateTheAttemptsOfEachStep) {
  std::string long_body(300, 'z');
  struct Case {
    CheckResult result;
    CheckResult expected;
  };
  // A single attempt gives its status, two spaces and the first line of its body. When both forms
  // are refused the output has a line for each, headed by the header's name. The same answer means
  // different things by step: 403 "Forbidden" is a note for "me", since the token itself was
  // accepted, but failed access for the file.
  for (const auto& c : std::vector<Case>{
           {check_figma_me("me", {}), failed("me", "offline", "no request made")},
           {check_figma_me("me", {token(0, "curl: (6) Could not resolve host")}),
            failed("me", "offline", "0  curl: (6) Could not resolve host")},
           {check_figma_me("me", {token(403, "Invalid token"), bearer(200, R"({"handle":"ana"})")}),
            step_ok("me", "200  handle: ana  via Authorization: Bearer")},
           {check_figma_me("me", {token(200, "not json")}), step_ok("me", "200  handle: ")},
           {check_figma_me("me", {token(401, "no\nmore"), bearer(403, "Forbidden")}),
            CheckResult{.step = "me", .status = "note",
                        .out = "X-Figma-Token: 401  no\nAuthorization: Bearer: 403  Forbidden", .note = "nouser"}},
           {check_figma_me("me", {token(401, long_body)}), failed("me", "invalid", "401  " + long_body.substr(0, 200))},
           {check_figma_file("file", {token(401, "a"), bearer(401, "b")}),
            failed("file", "invalid", "X-Figma-Token: 401  a\nAuthorization: Bearer: 401  b")},
           {check_figma_file("file", {token(200, R"({"name":"Design"})")}), step_ok("file", "200  file: Design")},
           {check_figma_file("file", {token(404, "gone")}), failed("file", "nofile", "404  gone")},
           {check_figma_file("file", {token(403, "Forbidden")}), failed("file", "access", "403  Forbidden")},
           {check_figma_file("file", {token(502, "down")}), failed("file", "offline", "502  down")},
           {check_figma_variables("variables", {token(403, "Limited by Figma plan, sorry")}),
            failed("variables", "plan", "403  Limited by Figma plan")},
           {check_figma_variables("variables", {token(200, R"({"meta":{"collections":{}}})")}),
            step_ok("variables", "200  0 variables")},
           {check_figma_variables("variables", {token(200, R"({"meta":{"variables":{"a":1,"b":2}}})")}),
            step_ok("variables", "200  2 variables")},
           {check_figma_variables("variables", {token(0, "")}), failed("variables", "invalid", "0  ")},
       }) {
    EXPECT_EQ(c.result, c.expected) << c.expected.out;
  }
}

class RememberFigmaAuthTest : public ChecksTest {};

TEST_F(RememberFigmaAuthTest, RecordsTheFormThatWorked) {
  remember_figma_auth({token(403, "Invalid token"), bearer(200, "{}")});
  EXPECT_EQ(read_config(), "[figma]\nauth = \"bearer\"\n");
  EXPECT_TRUE(figma_uses_bearer());
  // A 403 "Forbidden" also counts as a form that worked, so it turns x-figma-token into bearer.
  // The other keys of the table must survive that change.
  write_config("[figma]\nauth = \"x-figma-token\" # chosen\nfile = \"k\"\n");
  remember_figma_auth({bearer(403, "Forbidden")});
  EXPECT_TRUE(figma_uses_bearer());
  EXPECT_NE(read_config().find("file = \"k\""), std::string::npos);
}

TEST_F(RememberFigmaAuthTest, LeavesTheSettingAloneWhenNothingWorkedOrItAlreadyAgrees) {
  // Neither refused attempts nor an empty list may create the config file.
  remember_figma_auth({token(401, ""), bearer(401, "")});
  remember_figma_auth({});
  EXPECT_FALSE(config_exists());
  // The value agrees with bearer once it is trimmed and its case ignored, so nothing needs
  // writing. The inode is compared because equal text would not reveal a file replaced by an
  // identical one.
  write_config("[figma]\nauth = \" Bearer \"\n");
  auto inode = config_inode();
  remember_figma_auth({bearer(200, "")});
  EXPECT_EQ(config_inode(), inode);
}

}  // namespace
}  // namespace zenip::integrations
