// Reading the socket file: its format and the checks of who may have written it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "client/socket_file.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"

namespace zenip::client {
namespace {

using testing::TempDir;

// Checks the parsing of the socket file's text and, on real files in a temporary directory, the
// refusals by owner, mode and file type. The two failure helpers turn a thrown Error into its
// message, so refusals compare as plain text and an unexpected success shows as "(read)". File
// tests write the file first and set its mode after, since the write bits decide between a read
// and a refusal.
const std::string token(64, 'a');

std::string parse_failure(const std::string& text) {
  try {
    parse_socket_file(text, "/h/zenip.sock");
  } catch (const Error& error) {
    return error.message();
  }
  return "(read)";
}

TEST(SocketFile, PortTokenAndFurtherWords) {
  struct Case {
    std::string text;
    std::uint16_t port;
    std::string token;
  };
  // White space ends the port and the token, one leading plus is accepted, and words after the
  // token are dropped. 65535 is the largest port and 0 passes here.
  const Case cases[] = {
      {"4488 " + token + "\n", 4488, token},
      {"+4488 " + token + "\n", 4488, token},
      {"4488 " + token + " more words\n", 4488, token},
      {"  \t4488\n\n" + token, 4488, token},
      {"65535\u00a0tok", 65535, "tok"},  // no-break space is white space too
      {"0 t", 0, "t"},
  };
  for (const auto& c : cases) {
    SocketAddress address = parse_socket_file(c.text, "/h/zenip.sock");
    EXPECT_EQ(address.port, c.port) << c.text;
    EXPECT_EQ(address.token, c.token) << c.text;
  }
}

TEST(SocketFile, BadPortsAndAPortAloneNameNoPort) {
  // 65536 is one past the 16-bit range, and "-0" fails although its value is zero. "4488" is a
  // good port, but without a token it gets the same message.
  const std::vector<std::string> texts{"-1 " + token, "65536 " + token, "4488", "4488\n", "", "+ tok", "44a8 tok", "-0 tok",
                                       "++1 tok"};
  for (const std::string& text : texts) {
    EXPECT_EQ(parse_failure(text), "/h/zenip.sock names no port") << text;
  }
}

TEST(SocketFile, TextThatIsNotUtf8IsInvalidData) {
  EXPECT_EQ(parse_failure("4488 \xff\xfe"), "stream did not contain valid UTF-8");
}

TEST(SocketFile, ReadsAFileOfThisUser) {
  TempDir dir;
  testing::write_text(dir / "zenip.sock", "4488 " + token + "\n");
  ::chmod((dir / "zenip.sock").c_str(), 0600);
  EXPECT_EQ(read_socket_file(dir / "zenip.sock"), (SocketAddress{4488, token}));
}

std::string read_failure(const std::filesystem::path& path) {
  try {
    read_socket_file(path);
  } catch (const Error& error) {
    return error.message();
  }
  return "(read)";
}

TEST(SocketFile, MissingFileGivesTheSystemText) {
  TempDir dir;
  // Here the message carries no path, unlike the refusals below.
  EXPECT_EQ(read_failure(dir / "zenip.sock"), "No such file or directory");
}

TEST(SocketFile, FilesOthersMayWriteAndLinksAreRefused) {
  TempDir dir;
  std::filesystem::path file = dir / "zenip.sock";
  testing::write_text(file, "4488 " + token + "\n");
  ::chmod(file.c_str(), 0666);
  EXPECT_EQ(read_failure(file), file.string() + " can be written by other users");
  ::chmod(file.c_str(), 0620);
  // Mode 0620 gives write permission to the group alone, which is enough for a refusal; 0644 below
  // lets others read and passes.
  EXPECT_EQ(read_failure(file), file.string() + " can be written by other users");
  ::chmod(file.c_str(), 0644);
  EXPECT_EQ(read_socket_file(file).port, 4488);
  // The target has just been read with mode 0644, so the refusal comes from the link itself.
  std::filesystem::create_symlink(file, dir / "link.sock");
  EXPECT_EQ(read_failure(dir / "link.sock"), (dir / "link.sock").string() + " is a symbolic link, which is not trusted");
  std::filesystem::create_directory(dir / "folder.sock");
  EXPECT_EQ(read_failure(dir / "folder.sock"), (dir / "folder.sock").string() + " is not a regular file");
}

TEST(SocketFile, UntrustedFilesAreToldApartFromMissingOnes) {
  TempDir dir;
  std::filesystem::path file = dir / "zenip.sock";
  // A missing file gives no value, so a caller can tell "nothing there" from "there but refused".
  EXPECT_FALSE(untrusted_socket_file(file).has_value());
  testing::write_text(file, "4488 t\n");
  ::chmod(file.c_str(), 0600);
  EXPECT_FALSE(untrusted_socket_file(file).has_value());
  ::chmod(file.c_str(), 0602);
  ASSERT_TRUE(untrusted_socket_file(file).has_value());
  EXPECT_EQ(untrusted_socket_file(file)->message(), file.string() + " can be written by other users");
  std::filesystem::create_symlink(file, dir / "link.sock");
  EXPECT_EQ(untrusted_socket_file(dir / "link.sock")->message(),
            (dir / "link.sock").string() + " is a symbolic link, which is not trusted");
}

TEST(SocketFile, AFileOfAnotherUserIsRefused) {
  // /etc/passwd belongs to root; as root the check cannot be shown with a system file.
  if (::geteuid() == 0) {
    TempDir dir;
    std::filesystem::path file = dir / "zenip.sock";
    testing::write_text(file, "4488 " + token + "\n");
    // The test must stop if chown fails, or the file would still belong to this user and the next
    // check would mean nothing.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(read_failure(file), file.string() + " is not owned by this user");
  } else {
    EXPECT_EQ(read_failure("/etc/passwd"), "/etc/passwd is not owned by this user");
  }
}

}  // namespace
}  // namespace zenip::client
