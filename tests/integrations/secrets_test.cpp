#include "integrations/secrets.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "integrations/support.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

using testing::ChecksTest;

std::string store_error(std::string_view service, std::string_view secret) {
  try {
    keychain_store(service, secret);
  } catch (const Error& error) {
    return error.message();
  }
  return "(stored)";
}

unsigned mode_of(const stdfs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class FileStoreTest : public ChecksTest {
 protected:
  void SetUp() override {
    ChecksTest::SetUp();
    store_ = root_ / "keys" / "nested";
    env_.set("ZENIP_KEYCHAIN_DIR", store_.string());
  }
  stdfs::path store_;
};

TEST_F(FileStoreTest, StoringCreatesOwnerOnlyFolderAndFileWithTheTrimmedSecret) {
  keychain_store("zenip-jev", "  abc  ");
  EXPECT_EQ(testing::read_text(store_ / "zenip-jev"), "abc");
  EXPECT_EQ(mode_of(store_ / "zenip-jev"), 0600u);
  EXPECT_EQ(mode_of(store_), 0700u);
  EXPECT_EQ(mode_of(store_.parent_path()), 0700u);
  EXPECT_EQ(keychain_read("zenip-jev"), "abc");
  keychain_store("zenip-jev", "def");
  EXPECT_EQ(keychain_read("zenip-jev"), "def");
}

TEST_F(FileStoreTest, ReadingTrimsAndTreatsEmptyOrBrokenFilesAsNothing) {
  stdfs::create_directories(store_);
  testing::write_text(store_ / "a", "abc\n");
  testing::write_text(store_ / "b", "");
  testing::write_text(store_ / "c", "\xff\xfe");
  EXPECT_EQ(keychain_read("a"), "abc");
  EXPECT_EQ(keychain_read("b"), std::nullopt);
  EXPECT_EQ(keychain_read("c"), std::nullopt);
  EXPECT_EQ(keychain_read("missing"), std::nullopt);
}

TEST_F(FileStoreTest, RefusedSecretsAndNamesLeaveNoFile) {
  EXPECT_EQ(store_error("zenip-jev", "   "), "the secret is empty");
  EXPECT_EQ(store_error("zenip-jev", " ab\ncd "), "the secret holds a line break");
  EXPECT_EQ(store_error("zenip-jev", "ab\rcd"), "the secret holds a line break");
  EXPECT_EQ(store_error("../escape", "abc"), "the keychain item name ../escape is no file name");
  EXPECT_FALSE(stdfs::exists(store_));
  EXPECT_FALSE(stdfs::exists(root_ / "keys" / "escape"));
}

TEST_F(FileStoreTest, DeletingRemovesTheFileAndIgnoresAMissingOne) {
  keychain_store("zenip-figma", "tok");
  keychain_delete("zenip-figma");
  EXPECT_FALSE(stdfs::exists(store_ / "zenip-figma"));
  EXPECT_NO_THROW(keychain_delete("zenip-figma"));
}

TEST_F(FileStoreTest, EnvironmentWinsOverTheKeychainUnlessBlank) {
  keychain_store("zenip-jev", "from-keychain");
  keychain_store("zenip-figma", "figma-keychain");
  env_.set("ZENIP_JEV_KEY", "   ");
  EXPECT_EQ(read_integration_secret("jev"), "from-keychain");
  env_.set("ZENIP_JEV_KEY", " from-env ");
  EXPECT_EQ(read_integration_secret("jev"), "from-env");
  env_.set("FIGMA_API_KEY", "  api-key ");
  EXPECT_EQ(read_integration_secret("figma"), "api-key");
  env_.set("FIGMA_TOKEN", "token");
  EXPECT_EQ(read_integration_secret("figma"), "token");
  env_.set("ZENIP_JEV_KEY", "x");  // other integrations have no variables
  EXPECT_EQ(read_integration_secret("slack"), std::nullopt);
}

TEST_F(ChecksTest, PrefixNamesTheItems) {
  EXPECT_EQ(keychain_service_name("jev"), "zenip-jev");
  env_.set("ZENIP_KEYCHAIN_PREFIX", "  ");
  EXPECT_EQ(keychain_prefix(), "zenip");
  env_.set("ZENIP_KEYCHAIN_PREFIX", " test ");
  EXPECT_EQ(keychain_service_name("jev"), "test-jev");
  env_.set("ZENIP_KEYCHAIN_PREFIX", "a\nadd-generic-password");
  EXPECT_EQ(keychain_prefix(), "zenip");
}

TEST(SecurityProtocol, QuotesDecodesAndSummarises) {
  EXPECT_EQ(quote_for_security(R"(a"b\c)"), R"("a\"b\\c")");
  EXPECT_EQ(decode_hex("6A6576"), "jev");
  EXPECT_EQ(decode_hex("6a65"), "je");
  EXPECT_EQ(decode_hex("6A6"), std::nullopt);
  EXPECT_EQ(decode_hex("6G"), std::nullopt);
  EXPECT_EQ(exit_summary(1, "", "s3cret"), "exited with 1 without a message");
  EXPECT_EQ(exit_summary(45, "  bad\n\n  s3cret  was   refused ", " s3cret "), "exited with 45: bad \u2026 was refused");
}

TEST(SecurityProtocol, StoredAccountComesFromTheFirstAccountLine) {
  struct Case {
    std::string description;
    std::optional<std::string> account;
  };
  for (const auto& c : std::vector<Case>{
           {"attributes:\n    \"acct\"<blob>=\"ana\"\n    \"acct\"<blob>=\"other\"\n", "ana"},
           {"    \"acct\"<blob>=0x6A6576  \"jev\"\n", "jev"},
           {"    \"acct\"<blob>=<NULL>\n", std::nullopt},
           {"    \"acct\"<blob>=\n    \"acct\"<blob>=\"late\"\n", std::nullopt},
           {"    \"acct\"<blob>=\"\"\n", std::nullopt},
           {"    \"acct\"<blob>=\"\n", std::nullopt},
           {"    \"acct\"<blob>=0x6A0A76  \"j\\nv\"\n", std::nullopt},  // a line break inside
           {"    \"acct\"<blob>=0xZZ\n", std::nullopt},
           {"    \"svce\"<blob>=\"zenip-jev\"\n", std::nullopt},
       }) {
    EXPECT_EQ(stored_account(c.description), c.account) << c.description;
  }
}

class SecurityToolTest : public ChecksTest {
 protected:
  void SetUp() override {
    ChecksTest::SetUp();
    items_ = make_dir("items");
    env_.set("FAKE_SECURITY_DIR", items_.string());
    use_path({testing::fakes("checks-security")});
  }
  stdfs::path items_;
};

TEST_F(SecurityToolTest, StoresThroughStandardInputAndReadsBack) {
  std::string secret = R"(tok"with\odd)";
  keychain_store("zenip-jev", "  " + secret + "  ");
  EXPECT_EQ(testing::read_text(items_ / "zenip-jev"), secret);
  EXPECT_EQ(testing::read_text(items_ / "zenip-jev.acct"), "jev");
  EXPECT_EQ(keychain_read("zenip-jev"), secret);
  // The secret went through standard input only.
  EXPECT_EQ(testing::read_text(items_ / "argv.log").find("tok"), std::string::npos);
}

TEST_F(SecurityToolTest, AnExistingItemKeepsItsAccount) {
  testing::write_text(items_ / "test-jev", "old");
  testing::write_text(items_ / "test-jev.acctline", "\"acct\"<blob>=0x616E61  \"ana\"");
  env_.set("ZENIP_KEYCHAIN_PREFIX", "test");
  keychain_store("test-jev", "new");
  EXPECT_EQ(testing::read_text(items_ / "test-jev.acct"), "ana");
  testing::write_text(items_ / "test-jev.acctline", "\"acct\"<blob>=<NULL>");
  keychain_store("test-jev", "newer");
  EXPECT_EQ(testing::read_text(items_ / "test-jev.acct"), "jev");
}

TEST_F(SecurityToolTest, AFailureNeverShowsTheSecret) {
  env_.set("FAKE_SECURITY_FAIL", "1");
  EXPECT_EQ(store_error("zenip-slack", " xoxb-123 "),
            "security add-generic-password exited with 1: could not store \u2026 for zenip-slack");
}

TEST_F(SecurityToolTest, MissingItemsReadAsNothingAndDeleteCountsAsDone) {
  EXPECT_EQ(keychain_read("zenip-figma"), std::nullopt);
  EXPECT_NO_THROW(keychain_delete("zenip-figma"));
}

TEST_F(ChecksTest, WithoutTheKeychainToolReadsGiveNothingAndStoringFailsToStart) {
  EXPECT_EQ(keychain_read("zenip-jev"), std::nullopt);
  EXPECT_EQ(read_integration_secret("figma"), std::nullopt);
  EXPECT_EQ(store_error("zenip-jev", "abc"), "starting security: No such file or directory");
}

}  // namespace
}  // namespace zenip::integrations
