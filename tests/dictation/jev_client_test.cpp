/*
 * Runs the Jev client with a fake curl first on the path and a local server as Jev, and checks
 * where the key and the request body go, how failures are worded and that no request file remains.
 * The server looks into the temporary folder while it handles a request, the one moment when the
 * client's file must exist. The last test settles which source of the key wins.
 */
#include "dictation/jev_client.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>


#include "core/error.hpp"
#include "core/fs.hpp"
#include "integrations/support.hpp"
#include "support/jev_stand_in.hpp"
#include "support/patterns.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;
using integrations::testing::ChecksTest;
using zenip::testing::JevStandIn;

// What the request file looked like while curl read it.
struct SeenFile {
  std::string name;
  unsigned mode = 0;
  bool regular = false;
};

class JevClientTest : public ChecksTest {
 protected:
  void SetUp() override {
    ChecksTest::SetUp();
    tmp_ = root_ / "tmp";
    stdfs::create_directories(tmp_);
    // The request file goes into a folder of the test's own, so that anything found there comes
    // from the client.
    env_.set("TMPDIR", tmp_.string());
    env_.set("FAKE_CURL_ARGS", (root_ / "curl-args").string());
    use_path({integrations::testing::fakes("jev-curl")});
  }

  // A stand-in that answers `status` and `body`, noting the request file it finds.
  std::unique_ptr<JevStandIn> serve(int status, std::string body) {
    // Runs while curl still waits for its answer, so the request file has not been removed yet.
    return std::make_unique<JevStandIn>([this, status, body](const zenip::testing::JevRequest&) {
      for (const auto& entry : stdfs::directory_iterator(tmp_)) {
        // lstat does not follow links, so a symbolic link in the file's place would show up as not
        // regular.
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // The mask removes the file type and keeps the permission bits, which makes the mode
        // comparable with 0600.
        seen_.push_back({entry.path().filename().string(), info.st_mode & 07777u, S_ISREG(info.st_mode)});
      }
      return std::make_pair(status, body);
    });
  }

  std::string failure(const std::string& key, const json::value& request) {
    try {
      call_jev(key, request);
    } catch (const Error& error) {
      return error.message();
    }
    return "(no error)";
  }

  bool tmp_is_empty() const { return stdfs::is_empty(tmp_); }

  stdfs::path tmp_;
  std::vector<SeenFile> seen_;
};

TEST_F(JevClientTest, SendsTheBodyWithTheBearerKeyFromAPrivateFileNeverOnTheCommandLine) {
  auto jev = serve(200, R"({"answers":{"dictation":{"noul":0.7},"other":"x"}})");
  env_.set("ZENIP_JEV_URL", jev->url());
  json::value request = json::object{{"model", "jev-latest"}, {"state", json::object{{"pasted", "secret words"}}}};
  // The quote and the backslash are special inside a quoted value of a curl config. The header
  // checked below must carry them unchanged, which fails if they are not escaped on the way.
  auto answers = call_jev("k\"e\\y-1", request);
  EXPECT_EQ(jev_number_answer(answers, "dictation"), 0.7);
  EXPECT_EQ(jev_number_answer(answers, "other"), std::nullopt);
  auto requests = jev->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, R"({"model":"jev-latest","state":{"pasted":"secret words"}})");
  EXPECT_NE(requests[0].head.find("\r\nAuthorization: Bearer k\"e\\y-1\r\n"), std::string::npos) << requests[0].head;
  EXPECT_NE(requests[0].head.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(zenip::testing::matches_whole(seen_[0].name, "zenip-jev-[0-9a-f]{32}\\.json")) << seen_[0].name;
  EXPECT_EQ(seen_[0].mode, 0600u);
  EXPECT_TRUE(seen_[0].regular);
  EXPECT_TRUE(tmp_is_empty());
  std::string args = integrations::testing::read_text(root_ / "curl-args");
  // "-K -" makes curl read its config from standard input. Address, key and body are all missing
  // from the arguments, which other processes could list.
  EXPECT_EQ(args, "-sS\n--fail-with-body\n--max-time\n10\n-K\n-\n--\n");
}

TEST_F(JevClientTest, FailuresNameWhatWentWrongAndLeaveNoFile) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  // The first two are valid JSON without an answers object, and the message quotes them. For "not
  // json" only the start is compared, as the parser's own words follow. At 401 curl fails, but
  // --fail-with-body still delivers the body, which ends up in the message.
  for (const auto& c : std::vector<Case>{
           {200, "{}", "Jev answered without answers: {}"},
           {200, R"({"answers":[1]})", R"(Jev answered without answers: {"answers":[1]})"},
           {200, "not json", "reading Jev's answer: "},
           {401, R"({"error":"bad key"})", "Jev refused: curl: (22) The requested URL returned error: 401 {\"error\":\"bad key\"}"},
       }) {
    auto jev = serve(c.status, c.body);
    env_.set("ZENIP_JEV_URL", jev->url());
    std::string message = failure("key", json::object{});
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    EXPECT_TRUE(tmp_is_empty()) << c.body;
  }
}

TEST_F(JevClientTest, LineBreaksInTheAddressOrKeyAreRefusedBeforeCurlStarts) {
  // A curl config holds one option per line, so a line break in a value could start an option of
  // its own, here an extra header.
  env_.set("ZENIP_JEV_URL", "http://127.0.0.1:9/\nheader = \"X: y\"");
  EXPECT_EQ(failure("key", json::object{}), "the Jev address or key holds a line break");
  env_.set("ZENIP_JEV_URL", "http://127.0.0.1:9/");
  EXPECT_EQ(failure("key\r\nurl = \"http://elsewhere/\"", json::object{}), "the Jev address or key holds a line break");
  // The fake curl writes this file when it runs; its absence shows that the refusal came first.
  EXPECT_FALSE(stdfs::exists(root_ / "curl-args"));
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(JevClientTest, WithoutCurlTheCallSaysSo) {
  use_path({});
  env_.set("PATH", (root_ / "nothing").string());
  env_.set("ZENIP_JEV_URL", "http://127.0.0.1:9/");
  EXPECT_TRUE(failure("key", json::object{}).starts_with("starting curl: ")) << failure("key", json::object{});
  EXPECT_TRUE(tmp_is_empty());
}

// Adds the sources from weakest to strongest, so each step shows that the new one beats those
// before it: settings, then keychain, then variable. White space around the key is trimmed in each
// case.
TEST_F(JevClientTest, TheKeyComesFromTheVariableTheKeychainOrTheSettings) {
  EXPECT_EQ(jev_key(), std::nullopt);
  write_config("[dictation]\njev_key = \"  from-file  \"\n");
  EXPECT_EQ(jev_key(), "from-file");
  auto keychain = root_ / "keychain";
  stdfs::create_directories(keychain);
  integrations::testing::write_text(keychain / "zenip-jev", "from-keychain\n");
  env_.set("ZENIP_KEYCHAIN_DIR", keychain.string());
  EXPECT_EQ(jev_key(), "from-keychain");
  env_.set("ZENIP_JEV_KEY", "  from-env ");
  EXPECT_EQ(jev_key(), "from-env");
  // A blank variable still counts as set: it gives no key instead of falling back to the keychain
  // entry, which is still there.
  env_.set("ZENIP_JEV_KEY", "   ");
  EXPECT_EQ(jev_key(), std::nullopt);
}

}  // namespace
}  // namespace zenip::dictation
