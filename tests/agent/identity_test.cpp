// The caller's identity as the command line's environment tells it.
#include "agent/identity.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/json.hpp"

namespace zenip::agent {
namespace {

// The three variables, set (a value) or unset (nothing) for one case, put back afterwards.
class CallerEnv {
 public:
  // A null argument unsets its variable, while "" sets it to empty text. The cases need both: with
  // HERDR_ENV at "1", an empty pane still attaches as "", but an unset one is refused.
  CallerEnv(const char* herdr_env, const char* pane, const char* session) {
    set("HERDR_ENV", herdr_env);
    set("HERDR_PANE_ID", pane);
    set("CLAUDE_CODE_SESSION_ID", session);
  }
  // A variable that was unset before is unset again, not left as empty text. Where two of these
  // live in one scope, the later one is destroyed first and brings back the earlier one's values,
  // then the earlier one brings back the originals.
  ~CallerEnv() {
    for (auto& [name, old] : saved_) {
      if (old) {
        ::setenv(name.c_str(), old->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // A copy would put the old values back a second time, at the end of its own life.
  CallerEnv(const CallerEnv&) = delete;
  CallerEnv& operator=(const CallerEnv&) = delete;

 private:
  void set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied into a string before the variable changes, because setenv may
    // invalidate the pointer getenv gave.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value, 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using Text = std::optional<std::string>;

const char* const outside = "not running inside herdr, so there is nothing to push to. Pass --agent explicitly, or "
                            "use `zenip wait` instead";
const char* const no_pane = "HERDR_PANE_ID is not set, pass --agent explicitly";

TEST(CallerIdentity, PaneAndSessionFromTheEnvironment) {
  // One environment with the identity and the attach answer it must give; `attach` holds either
  // the pane or the whole error text.
  struct Case {
    const char* herdr_env;
    const char* pane;
    const char* session;
    Text want_pane, want_session;
    std::expected<std::string, std::string> attach;
  };
  // Of the values tried, only exactly "1" counts as inside herdr: "true", " 1" and "11" are
  // refused. The session does not depend on HERDR_ENV, so the row with it unset still wants "s".
  // Bytes that are not UTF-8 count as no value.
  const Case cases[] = {
      {"1", "w1:p7", "s-42", "w1:p7", "s-42", "w1:p7"},
      {"true", "w1:p7", nullptr, std::nullopt, std::nullopt, std::unexpected(outside)},
      {"yes", "w1:p7", nullptr, std::nullopt, std::nullopt, std::unexpected(outside)},
      {"0", "w1:p7", nullptr, std::nullopt, std::nullopt, std::unexpected(outside)},
      {" 1", "w1:p7", nullptr, std::nullopt, std::nullopt, std::unexpected(outside)},
      {"11", "w1:p7", nullptr, std::nullopt, std::nullopt, std::unexpected(outside)},
      {"", "w1:p7", nullptr, std::nullopt, std::nullopt, std::unexpected(outside)},
      {nullptr, "w1:p7", "s", std::nullopt, "s", std::unexpected(outside)},
      // An empty pane is no pane for the identity, but attach takes it as given.
      {"1", "", nullptr, std::nullopt, std::nullopt, ""},
      {"1", nullptr, nullptr, std::nullopt, std::nullopt, std::unexpected(no_pane)},
      {"1", "bad\xFF", nullptr, std::nullopt, std::nullopt, std::unexpected(no_pane)},
      {nullptr, nullptr, "", std::nullopt, std::nullopt, std::unexpected(outside)},
      {nullptr, nullptr, "bad\xFE", std::nullopt, std::nullopt, std::unexpected(outside)},
  };
  for (const Case& c : cases) {
    CallerEnv env(c.herdr_env, c.pane, c.session);
    // A null pointer must not be added to a std::string, so unset variables get a word of their
    // own.
    std::string label = std::string("HERDR_ENV=") + (c.herdr_env ? c.herdr_env : "(unset)") +
                        " HERDR_PANE_ID=" + (c.pane ? c.pane : "(unset)");
    model::AgentIdentity identity = caller_identity();
    EXPECT_EQ(identity.pane, c.want_pane) << label;
    EXPECT_EQ(identity.session, c.want_session) << label;
    // With pane and session cleared, the rest must equal a default identity, which catches any
    // other field being filled in.
    model::AgentIdentity rest = identity;
    rest.pane.reset();
    rest.session.reset();
    EXPECT_EQ(rest, model::AgentIdentity{}) << label;
    EXPECT_EQ(herdr_pane_for_attach(), c.attach) << label;
  }
}

TEST(QueueMoveParams, MembersInOrderWithNulls) {
  CallerEnv env("1", "w2:p3", nullptr);
  json::object params = queue_move_params("join", "merge", std::nullopt, "sub", "c486");
  // Comparing the written text also fixes the order of the members. A missing argument is written
  // as null, while `caller` leaves out what it lacks.
  EXPECT_EQ(json::to_compact(params),
            R"({"action":"join","name":"merge","session":null,"as":"sub","thread":"c486","caller":{"pane":"w2:p3"}})");

  CallerEnv outside_herdr(nullptr, nullptr, nullptr);
  params = queue_move_params("done", "merge", "S", std::nullopt, std::nullopt);
  EXPECT_EQ(json::to_compact(params),
            R"({"action":"done","name":"merge","session":"S","as":null,"thread":null,"caller":{}})");
}

}  // namespace
}  // namespace zenip::agent
