// Where the shared files lie: the 96-byte rule, the hashed name and the private folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/socket_path.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "support/scoped.hpp"

namespace zenip::client {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// A home folder whose "/zenip.sock" path is exactly `length` bytes long.
std::string home_of_socket_length(std::size_t length) {
  // For 96 bytes: 3 for "/h/", 82 letters and 11 for "/zenip.sock". A length under 14 would make
  // the unsigned subtraction wrap around.
  std::string home = "/h/";
  home += std::string(length - home.size() - std::string("/zenip.sock").size(), 'x');
  return home;
}

TEST(SocketPath, NinetySixBytesStayInTheHomeFolder) {
  std::string home = home_of_socket_length(96);
  ScopedEnv zenip_home("ZENIP_HOME", home);
  EXPECT_EQ(socket_path().native(), home + "/zenip.sock");
  // Confirms that the helper hit the limit itself, so this test and the next stand on either side
  // of it.
  EXPECT_EQ(socket_path().native().size(), 96u);
}

TEST(SocketPath, NinetySevenBytesMoveToThePrivateFolderUnderTheHashedName) {
  TempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().string());
  std::string home = home_of_socket_length(97);
  ScopedEnv zenip_home("ZENIP_HOME", home);
  // The hash is taken from the home folder's text, not from the socket path, and is always written
  // with 16 hex digits here.
  std::string hash = text::fnv1a64_hex(home);
  EXPECT_EQ(hash.size(), 16u);
  EXPECT_EQ(socket_path(), runtime.path() / ("zenip-" + hash + ".sock"));
  // The rule is applied to each file on its own. This home has 86 bytes and "/app.sock" adds 9, so
  // the app socket stays although the server's has moved.
  EXPECT_EQ(app_socket_path(), std::filesystem::path(home) / "app.sock");  // 95 bytes
  EXPECT_EQ(server_log_path(), std::filesystem::path(home) / "zenip-server.log");
}

TEST(SocketPath, TheAppSocketFollowsTheSameRuleWithItsOwnPrefix) {
  TempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().string());
  // The home has 88 bytes, so now both paths are too long. They share a folder and a hash, and
  // only the prefix keeps them apart.
  std::string home = home_of_socket_length(99);  // app.sock: 97 bytes
  ScopedEnv zenip_home("ZENIP_HOME", home);
  std::string hash = text::fnv1a64_hex(home);
  EXPECT_EQ(app_socket_path(), runtime.path() / ("zenip-app-" + hash + ".sock"));
  EXPECT_EQ(socket_path(), runtime.path() / ("zenip-" + hash + ".sock"));
}

TEST(SocketPath, TheHashIsTheFnvOfTheHomeText) {
  // FNV-1a 64 of the empty text is its offset basis; of "a" a known value.
  EXPECT_EQ(text::fnv1a64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(text::fnv1a64_hex("a"), "af63dc4c8601ec8c");
  std::string long_home = "/" + std::string(120, 'q');
  // Only the file name is compared, because the folder depends on the environment the test runs
  // in.
  EXPECT_EQ(socket_path_for(long_home, "zenip.sock", "zenip-").filename(),
            "zenip-" + text::fnv1a64_hex(long_home) + ".sock");
}

TEST(SocketPath, WithoutARuntimeFolderTheUsersOwnFolderInTmpIsUsed) {
  ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", nullptr);
  EXPECT_EQ(private_socket_folder(), std::filesystem::path("/tmp/zenip-" + std::to_string(::geteuid())));
  // A relative runtime folder would mean a different place for each working folder, so it is
  // passed over as if it were unset.
  ScopedEnv relative("XDG_RUNTIME_DIR", "run/me");
  EXPECT_EQ(private_socket_folder(), std::filesystem::path("/tmp/zenip-" + std::to_string(::geteuid())));
}

TEST(SocketPath, HomeFromHomeAndMissingHome) {
  // With this variable unset the home comes from HOME, with .config/zenip below it.
  ScopedEnv zenip_home("ZENIP_HOME", nullptr);
  {
    ScopedEnv home("HOME", "/users/ann");
    EXPECT_EQ(socket_path(), std::filesystem::path("/users/ann/.config/zenip/zenip.sock"));
  }
  ScopedEnv home("HOME", nullptr);
  try {
    socket_path();
    // Reached only if nothing was thrown; without it a missing error would pass unnoticed.
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "HOME is not set");
  }
}

TEST(SocketPath, RelativeHomeGivesRelativePaths) {
  ScopedEnv zenip_home("ZENIP_HOME", "rel/home");
  // The path is returned as given, so it holds only for the current working folder until a caller
  // makes it absolute.
  EXPECT_EQ(socket_path(), std::filesystem::path("rel/home/zenip.sock"));
}

TEST(SocketFolder, PrivateFolderIsMadeWithMode0700AndRefusedWhenOthersMayWrite) {
  TempDir temp;
  std::filesystem::path runtime = temp / "run";
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.string());
  std::filesystem::path file = runtime / "zenip-0123456789abcdef.sock";
  // The folder doesn't exist yet, so this call has to create it, with access for the owner alone.
  prepare_socket_folder(file);
  struct stat info {};
  ASSERT_EQ(::stat(runtime.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::chmod(runtime.c_str(), 0777);
  try {
    // The same call on a folder that others may now write must fail; it doesn't quietly set the
    // mode back.
    prepare_socket_folder(file);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), runtime.string() + " is not a private folder of this user");
  }
}

TEST(SocketFolder, EnsureHomeDirCreatesTheFolderPrivately) {
  TempDir temp;
  // Neither a nor b exists, so the parents have to be created too. The mode is checked on the last
  // folder only.
  ScopedEnv zenip_home("ZENIP_HOME", (temp / "a/b/home").string());
  EXPECT_EQ(ensure_home_dir(), temp / "a/b/home");
  struct stat info {};
  ASSERT_EQ(::stat((temp / "a/b/home").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace zenip::client
