// Which pages may call which commands, and how the arguments are read.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "desktop/command_table.hpp"
#include "desktop/windows_state.hpp"

namespace zenip::desktop {
namespace {

// The size is pinned, so adding or dropping a command has to be done here as well. Lookup is
// exact: `Update_state` differs from a listed name by one capital and gives null, just as the
// unlisted `open` does.
TEST(CommandTable, HoldsTheFifteenCommandsOnce) {
  EXPECT_EQ(command_table().size(), 15u);
  EXPECT_NE(find_command("update_state"), nullptr);
  EXPECT_EQ(find_command("Update_state"), nullptr);
  EXPECT_EQ(find_command("open"), nullptr);
}

TEST(CommandTable, ChecksTheCallingPage) {
  std::optional<Url> server = *parse_absolute("http://127.0.0.1:4488/");
  struct Case {
    std::string command;
    std::string page;
    bool top;
    bool allowed;
  };
  const Case cases[] = {
      {"server_retry", std::string(builtin_page_url), true, true},
      {"server_retry", "http://127.0.0.1:4488/d/1", true, false},
      {"app_key", "http://127.0.0.1:4488/d/1", true, true},
      {"app_key", "http://localhost:4488/settings", true, true},
      {"tab_view_show", "http://127.0.0.1:4489/", true, false},   // another local server
      {"app_key", "https://127.0.0.1:4488/", true, false},
      {"app_key", "http://[::1]:4488/", true, false},
      {"app_key", "http://192.168.1.5:4488/", true, false},
      {"app_key", "http://127.0.0.1:4488/d/1", false, false},     // a frame inside the page
      {"app_key", "https://example.com/", true, false},
      {"update_State", std::string(builtin_page_url), true, false},
      {"plugin:window|set_title", "http://127.0.0.1:4488/", true, false},
  };
  for (const auto& c : cases) {
    auto refused = refuse_call(c.command, c.page, c.top, server);
    // refuse_call returns the refusal text, so an empty optional means the call may go ahead.
    EXPECT_EQ(!refused.has_value(), c.allowed) << c.command << " from " << c.page;
    if (refused) {
      // The misspelled `update_State` gets the same text as a listed command called from the wrong
      // page, with the name as the caller wrote it.
      EXPECT_EQ(*refused, "Command " + c.command + " not allowed by ACL");
    }
  }
  // Before the server has answered no web page is the server's.
  EXPECT_TRUE(refuse_call("app_key", "http://127.0.0.1:4488/", true, std::nullopt).has_value());
}

TEST(CommandTable, ReadsArgumentsOfTheirJsonType) {
  struct Case {
    std::string command;
    std::string payload;
    bool read;
  };
  // A count must be written as an integer: 1e2 equals 100 but is refused like 1.5, and
  // 9223372036854775808 is one past the largest signed 64-bit value. A missing key is refused too,
  // as `close` is for tab_view_show.
  const Case cases[] = {
      {"set_attention", R"({"count":3})", true},
      {"set_attention", R"({"count":-5})", true},
      {"set_attention", R"({"count":1.5})", false},
      {"set_attention", R"({"count":1e2})", false},
      {"set_attention", R"({"count":"3"})", false},
      {"set_attention", R"({"count":9223372036854775808})", false},
      {"set_attention", R"({})", false},
      {"update_open", R"({"whatsNew":true})", true},
      {"update_open", R"({"whatsNew":1})", false},
      {"tab_view_show", R"({"tab":"s:1","address":"http://x/","close":false})", true},
      {"tab_view_show", R"({"tab":"s:1","address":"http://x/"})", false},
      {"tab_view_front", R"({})", true},
      {"tab_view_front", R"(null)", true},
  };
  for (const auto& c : cases) {
    // The pointer is dereferenced directly, so a row must name a listed command. The payload must
    // be valid JSON, because the refusal under test is that of read_arguments and not the
    // parser's.
    auto args = read_arguments(*find_command(c.command), json::parse(c.payload));
    EXPECT_EQ(args.has_value(), c.read) << c.command << " " << c.payload;
    if (!args) {
      EXPECT_NE(args.error().find("for command `" + c.command + "`"), std::string::npos) << args.error();
    }
  }
}

}  // namespace
}  // namespace zenip::desktop
