// `zenip figma pull` against a stand-in Figma API, through the real curl behind a
// recording wrapper; and the REST access's answers and errors.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/error.hpp"
#include "core/process.hpp"
#include "figma/pull.hpp"
#include "figma/rest.hpp"
#include "figma/settings_files.hpp"
#include "figma/variables.hpp"
#include "figma_api_server.hpp"

namespace zenip::figma {
namespace {

// Holds the `curl` that records its arguments and configuration.
const stdfs::path wrapper_dir = stdfs::path(ZENIP_FAKES_DIR) / "figma-curl";

// Runs the real binary as a child process against an API server living in the test. Each test has
// its own home, log and server, so counts of requests start from zero.
class FigmaPull : public settings::testing::HomeTest {
 protected:
  // The base set-up comes first because it provides `root_` and `env_`, which the lines below use.
  // The child gets its token, server address and log path through the environment.
  void SetUp() override {
    HomeTest::SetUp();
    log_ = root_ / "curl.log";
    env_.unset("FIGMA_API_KEY");
    env_.set("FIGMA_TOKEN", "figd-secret");
    env_.set("FIGMA_STANDIN_URL", server_.base());
    env_.set("FAKE_CURL_LOG", log_.string());
    // The wrapper's folder goes in front, so its `curl` is found first. The old path stays behind
    // it, so the wrapper can still reach the real one.
    env_.set("PATH", wrapper_dir.string() + ":" + std::getenv("PATH"));
  }

  // Entries in `env` apply to this one run on top of the test's environment; an entry without a
  // value takes the variable away. The timeout ends a hanging child so that it cannot block the
  // suite.
  process::Result zenip(std::vector<std::string> args, std::map<std::string, std::optional<std::string>> env = {}) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env = std::move(env);
    command.timeout = std::chrono::seconds(60);
    return process::run(command);
  }
  // The log does not exist until curl has run once, so a missing file reads as empty.
  std::string curl_log() const { return stdfs::exists(log_) ? fs::read_file(log_) : std::string(); }
  stdfs::path folder() const { return home_ / "figma" / "AbC123"; }

  testing::FigmaApiServer server_;
  stdfs::path log_;
};

// Moves on by one character after a match, so overlapping matches count too: `aa` occurs twice in
// `aaa`.
std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The first pull is given a link and the second the bare key; both must end up in the same folder.
TEST_F(FigmaPull, APullWritesTheThreeFilesAndASecondKeepsTheHumansSettings) {
  auto first = zenip({"figma", "pull", "https://www.figma.com/design/AbC123/x?node-id=1-2"});
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  const auto answer = json::parse(first.stdout_text);
  // Comparing the compact text also pins the order of the fields, which comparing parsed values
  // might not.
  EXPECT_EQ(json::to_compact(answer),
            R"({"file":"AbC123","name":"Kit \"One\"","dir":)" + json::to_compact(json::value(folder().string())) +
                R"(,"variables":6,"collections":2,"text_styles":81,"settings":"written, fill in the fonts"})");
  // The stored file is the answer written anew in compact form, not the bytes as they were
  // received.
  EXPECT_EQ(fs::read_file(folder() / "variables.json"),
            json::to_compact(json::parse(fs::read_file(testing::figma_fixtures / "pulled/AbC123/variables.json"))));
  const auto styles = read_text_styles_text(fs::read_file(folder() / "text-styles.json"));
  ASSERT_TRUE(styles);
  ASSERT_EQ(styles->size(), 81u);
  EXPECT_EQ((*styles)[0].name, "Style 0");
  EXPECT_EQ((*styles)[0].node, "10:0");
  // Styles are sorted by name. `Style 0` belongs to 10:0, 10:40 and 10:80, so the second entry is
  // 10:40 and not 10:1.
  EXPECT_EQ((*styles)[1].node, "10:40");  // equal names keep node id order
  EXPECT_EQ((*styles)[0].line_height, "24px");
  EXPECT_EQ((*styles)[0].letter_spacing, -0.48);
  // The id `V:5` has become the name of its variable. The font family is bound to `Elsewhere:1` in
  // the answer, and that binding is left out.
  EXPECT_EQ((*styles)[0].variables, (std::map<std::string, std::string>{{"fontSize", "font/size"}}));
  EXPECT_TRUE(fs::read_file(folder() / "text-styles.json").starts_with("[\n  {\n    \"name\": \"Style 0\""));
  const std::string toml = fs::read_file(folder() / "figma.toml");
  // Only the name and the two empty tables take effect; all the rest is commented out as a guide.
  // The new file must therefore already read as valid settings, which is checked right after.
  EXPECT_EQ(toml,
            "# zenip: how the components of Figma file AbC123 are drawn.\n"
            "name = \"Kit \\\"One\\\"\"\n\n"
            "# A color token drawn behind every component.\n# background = \"color/surface/base\"\n\n"
            "# The mode of a collection unless a block names another.\n[modes]\n"
            "# \"Theme\" = \"Light\"   # Light, Dark\n\n"
            "# Short names a block may use for a collection.\n[aliases]\n# theme = \"Theme\"\n\n"
            "# A font file for each family the tokens name.\n# [[fonts]]\n# family = \"Inter\"\n"
            "# file = \"~/fonts/Inter.ttf\"\n# settings = '\"opsz\" 16'   # font-variation-settings\n"
            "# transform = \"uppercase\"\n");
  ASSERT_TRUE(read_settings_text(toml));
  EXPECT_EQ(read_settings_text(toml)->name, "Kit \"One\"");

  // The header form: X-Figma-Token refused as invalid, Bearer works and is kept.
  const std::string log = curl_log();
  // The six runs are the variables refused in the first form, the variables again as Bearer, meta,
  // styles and two nodes requests. `-K -` makes curl read its configuration from standard input,
  // which keeps the token out of the argument list, and `-w` adds the status after a line feed.
  EXPECT_EQ(count_of(log, "args: [-sS] [--max-time] [120] [-w] [\n%{http_code}] [-K] [-]\n"), 6u) << log;
  EXPECT_EQ(count_of(log, "header = \"X-Figma-Token: figd-secret\""), 1u);
  EXPECT_EQ(count_of(log, "header = \"Authorization: Bearer figd-secret\""), 5u);
  const auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[2].target, "/v1/files/AbC123/meta");
  // 28 characters reach just past `ids=` to the first digit of the first id.
  EXPECT_EQ(seen[4].target.substr(0, 28), "/v1/files/AbC123/nodes?ids=1");
  // 79 commas separate 80 ids, and the 81st goes alone in the last request. An exact multiple of
  // 80 would not show the leftover being fetched.
  EXPECT_EQ(count_of(seen[4].target, ","), 79u);
  EXPECT_EQ(count_of(seen[5].target, ","), 0u);
  for (const auto& line : {first.stdout_text, first.stderr_text}) EXPECT_EQ(line.find("figd-secret"), std::string::npos);
  // Goes through the log line by line and looks only at the argument lines, since the
  // configuration lines do hold the token. Without a further line feed `rest` becomes empty and
  // the loop ends.
  for (std::string_view rest = log; !rest.empty();) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (line.starts_with("args:")) {
      EXPECT_EQ(line.find("figd-secret"), std::string_view::npos) << line;
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  // The edited file is compared byte for byte, so even rewriting it with equal contents in another
  // layout would fail.
  fs::write_file_atomic(folder() / "figma.toml", toml + "background = \"color/primary\"\n");
  const std::string edited = fs::read_file(folder() / "figma.toml");
  auto second = zenip({"figma", "pull", "AbC123"});
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_EQ(json::parse(second.stdout_text).at("settings").as_string(), "kept");
  EXPECT_EQ(fs::read_file(folder() / "figma.toml"), edited);
}

TEST_F(FigmaPull, ArgumentsTokensAndCurlThatFailSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"figma", "pull", "../x"}, {}, "`../x` is no Figma file key or link"},
      {{"figma", "pull", "https://www.figma.com/design/../x"}, {}, "`https://www.figma.com/design/../x` is no Figma file key or link"},
      {{"figma", "pull", "AbC123"},
       {{"FIGMA_TOKEN", std::nullopt}, {"FIGMA_API_KEY", " "}},
       "Figma is off; set it up under Settings \xE2\x80\xBA Figma, or set FIGMA_TOKEN"},
      {{"figma", "pull", "AbC123"}, {{"PATH", "/nonexistent"}}, "running curl: "},
      {{"figma", "pull", "Gone1"}, {}, "Figma answered https://api.figma.com/v1/files/Gone1/variables/local with 404  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = zenip(c.args, c.env);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.stderr_text.find(c.message), std::string::npos) << result.stderr_text;
  }
  // This path resolves to `x` directly under the home folder, where the key `../x` would have led.
  EXPECT_FALSE(stdfs::exists(home_ / "figma" / ".."  / "x"));
}

// Both runs take `FIGMA_TOKEN` out of the child's environment, so the token can only come from the
// keychain folder.
TEST_F(FigmaPull, WithFigmaOnTheTokenComesFromTheKeychain) {
  write_config("[figma]\nenabled = true\n");
  const auto keychain = root_ / "keychain";
  stdfs::create_directories(keychain);
  const std::map<std::string, std::optional<std::string>> env{{"FIGMA_TOKEN", std::nullopt},
                                                              {"ZENIP_KEYCHAIN_DIR", keychain.string()}};
  auto empty = zenip({"figma", "pull", "AbC123"}, env);
  EXPECT_NE(empty.exit_code, 0);
  EXPECT_NE(empty.stderr_text.find("the keychain holds no Figma token; set Figma up again under Settings \xE2\x80\xBA Figma"),
            std::string::npos)
      << empty.stderr_text;
  // The stored token ends in a line feed. The header looked for below has its closing quote right
  // after the token, so the line feed must have been dropped.
  fs::write_file_atomic(keychain / "zenip-figma", "figd-secret\n", 0600);
  auto pulled = zenip({"figma", "pull", "AbC123"}, env);
  EXPECT_EQ(pulled.exit_code, 0) << pulled.stderr_text;
  EXPECT_NE(curl_log().find("header = \"Authorization: Bearer figd-secret\"\n"), std::string::npos);
}

// The wrapper is told to hold on the nodes request, so the pull is stopped after some answers have
// arrived and before the styles are complete.
TEST_F(FigmaPull, AKilledPullLeavesTheOldFilesWhole) {
  stdfs::create_directories(folder());
  fs::write_file_atomic(folder() / "text-styles.json", "[]");
  fs::write_file_atomic(folder() / "figma.toml", "name = \"mine\"\n");
  process::Command command;
  command.argv = {ZENIP_BINARY, "figma", "pull", "AbC123"};
  command.env = {{"FAKE_CURL_HOLD_ON", "/nodes"}};
  // Long enough for the requests before the nodes to finish, because the checks below need
  // `variables.json` to be written already.
  command.timeout = std::chrono::seconds(4);
  const auto result = process::run(command);
  EXPECT_TRUE(result.timed_out);
  // The styles file is replaced only once all nodes are there, so the old list survives in full.
  // The human's settings stay untouched as well.
  EXPECT_EQ(fs::read_file(folder() / "text-styles.json"), "[]");
  EXPECT_EQ(fs::read_file(folder() / "figma.toml"), "name = \"mine\"\n");
  EXPECT_NO_THROW(json::parse(fs::read_file(folder() / "variables.json")));
  // A leftover temporary file would mean that a write was cut off between creating the file and
  // renaming it.
  for (const auto& entry : stdfs::directory_iterator(folder())) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

// In this process: the REST access's own choices between attempts.
TEST_F(FigmaPull, TheRestAccessPicksTheBetterAttemptAndSettlesTheForm) {
  // Starts unsettled. The first header form is refused with `Invalid token`, the Bearer form
  // works, and the client remembers that for later calls.
  FigmaClient client{"figd-secret", false, false};
  const std::string base = std::string(figma_api_base) + "/files/";
  EXPECT_TRUE(figma_get_json(client, base + "AbC123/meta").is_object());
  EXPECT_TRUE(client.bearer);
  EXPECT_TRUE(client.settled);

  // Both forms are refused here, so the error lists the two attempts, each with its status and the
  // first line of its body.
  FigmaClient fresh{"figd-secret", false, false};
  try {
    figma_get_json(fresh, base + "Deny1/meta");
    // Reached only if nothing was thrown; without it a call that wrongly succeeds would pass
    // unnoticed.
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "Figma answered " + base + "Deny1/meta with\nX-Figma-Token: 401  "
                               "{\"status\":401,\"err\":\"Unauthorized\"}\nAuthorization: Bearer: 401  "
                               "{\"status\":401,\"err\":\"Unauthorized\"}");
  }
  // Neither form worked, so the client must not commit itself to one.
  EXPECT_FALSE(fresh.settled);
  try {
    // Status 200 alone is not enough: an empty body is no JSON and becomes an error that names the
    // address.
    figma_get_json(client, base + "Empty1/meta");
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_TRUE(error.message().starts_with(base + "Empty1/meta answered no JSON: ")) << error.message();
  }
  const auto before = server_.seen().size();
  EXPECT_THROW(figma_get_json(client, base + "Deny1/meta"), Error);
  EXPECT_EQ(server_.seen().size(), before + 1);  // a settled client tries once

  // The address is looked up for each request, so the change reaches a client that is already
  // settled. Nothing is expected to listen on port 1, and 7 is curl's exit code for a failed
  // connection.
  env_.set("FIGMA_STANDIN_URL", "http://127.0.0.1:1");
  try {
    figma_get_json(client, base + "AbC123/meta");
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_TRUE(error.message().starts_with("no answer from " + base + "AbC123/meta: curl: (7)")) << error.message();
  }
}

TEST(FigmaCurlOutput, TheStatusFollowsTheLastLineFeed) {
  struct Case {
    const char* out;
    const char* err;
    std::uint16_t status;
    const char* body;
  };
  // Only the last line feed separates the status, so the body keeps its own. 70000 does not fit 16
  // bits and must become 0, not wrap to 4464. With status 0 the trimmed error output takes the
  // place of the body; with a real status it is ignored, even when the body is empty.
  const Case cases[] = {{"{}\n200", "", 200, "{}"},       {"a\nb\n+404", "", 404, "a\nb"},
                        {"\n000", " refused \n", 0, "refused"}, {"200", "x", 200, ""},
                        {"body\n70000", "e", 0, "e"},     {"body\n-1", "e", 0, "e"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const auto attempt = read_curl_attempt(c.out, c.err, true);
    EXPECT_EQ(attempt.status, c.status);
    EXPECT_EQ(attempt.body, c.body);
  }
  // Quotes get a backslash, and a line feed becomes the two characters `\n`. Each setting thus
  // stays on one line, and a token cannot end its own string early.
  EXPECT_EQ(figma_curl_config("t\"k\n", true, "https://a/\"b\""),
            "url = \"https://a/\\\"b\\\"\"\nheader = \"Authorization: Bearer t\\\"k\\n\"\n");
}

}  // namespace
}  // namespace zenip::figma
