/*
 * Checks how secrets are stored, read and deleted, and which source wins. With ZENIP_KEYCHAIN_DIR
 * set, each item is a file in that folder; with it unset, the same calls turn to the `security`
 * program, which must not be started here. Environment variables are looked at before either, and
 * a prefix from the environment forms the item names.
 */
#include "integrations/secrets.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "integrations/support.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

using testing::ChecksTest;

// Turns the outcome into text, so a secret that is stored against expectation shows up as
// "(stored)" in the failed comparison. Exceptions other than Error pass through and fail the test.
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
  // The mask drops the file type bits, so files and folders compare directly with 0600 and 0700.
  return info.st_mode & 0777;
}

class FileStoreTest : public ChecksTest {
 protected:
  void SetUp() override {
    // Must come first: the base clears ZENIP_KEYCHAIN_DIR, which would undo the setting below.
    ChecksTest::SetUp();
    // Neither level exists yet, so storing has to create both, and the mode of each is checked.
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
  // These bytes are not valid UTF-8. The read gives nothing instead of throwing or passing them
  // on.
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
  // A refusal comes before anything is created, so even the folder is absent.
  EXPECT_FALSE(stdfs::exists(store_));
  // From keys/nested, the name ../escape would have landed here.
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
  // A variable of blanks counts as unset, so the stored value shows through.
  env_.set("ZENIP_JEV_KEY", "   ");
  EXPECT_EQ(read_integration_secret("jev"), "from-keychain");
  env_.set("ZENIP_JEV_KEY", " from-env ");
  EXPECT_EQ(read_integration_secret("jev"), "from-env");
  env_.set("FIGMA_API_KEY", "  api-key ");
  EXPECT_EQ(read_integration_secret("figma"), "api-key");
  // FIGMA_API_KEY is still set, so this shows that FIGMA_TOKEN is preferred.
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
  // A prefix with a line break inside is dropped whole, not cut at the break: the result is the
  // default, not `a`.
  env_.set("ZENIP_KEYCHAIN_PREFIX", "a\nadd-generic-password");
  EXPECT_EQ(keychain_prefix(), "zenip");
}

// Without the folder the keychain is the other platform's tool: nothing runs, even a
// program of its name on PATH.
TEST_F(ChecksTest, WithoutTheKeychainToolReadsGiveNothingAndStoringFailsToStart) {
  const auto bin = make_dir("bin");
  // The script would leave security.ran beside itself and print a secret, so a start by any of the
  // calls below could be seen.
  testing::write_text(bin / "security", "#!/bin/sh\necho stored > \"$0.ran\"\necho s3cret\n");
  stdfs::permissions(bin / "security", stdfs::perms::owner_all);
  use_path({bin.string()});
  EXPECT_EQ(keychain_read("zenip-jev"), std::nullopt);
  EXPECT_EQ(read_integration_secret("figma"), std::nullopt);
  // Reads turn the absent tool into nothing, while storing and deleting report it, since the
  // caller must learn that the change was not made.
  EXPECT_EQ(store_error("zenip-jev", "abc"), "starting security: No such file or directory");
  try {
    keychain_delete("zenip-jev");
    ADD_FAILURE() << "deleting without the folder succeeded";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "starting security: No such file or directory");
  }
  EXPECT_FALSE(stdfs::exists(bin / "security.ran"));
}

}  // namespace
}  // namespace zenip::integrations
