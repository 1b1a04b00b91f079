// Reading the working tree for a peek, without a server: what a file reference or a
// link inside the project may show, and the peeks sent with a new message.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.hpp"
#include "model/events/event.hpp"
#include "server/peek/disk_peek.hpp"
#include "server/peek/listing.hpp"
#include "server/peek/message_peeks.hpp"
#include "support/scoped.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// A peek that succeeds gives "(no error)", which equals none of the expected messages, so a file
// shown by mistake fails the comparison.
std::string error_of(const project::Project& project, const stdfs::path& path) {
  try {
    peek_path(project, path);
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

// The refusals for what lies outside read like those for a missing file. They name the path as it
// was asked for, not the place a link leads to.
TEST(DiskPeek, NeverShowsAFileOutsideTheProject) {
  TempDir dir;
  const project::Project project{dir / "project", "other"};
  write_text(dir / "project/a.txt", "inside\n");
  write_text(dir / "secret.txt", "outside\n");
  write_text(dir / "project/.env/x", "");
  stdfs::create_symlink(dir / "secret.txt", dir / "project/link.txt");
  stdfs::create_symlink(dir / "project/prod.private.env.json.real", dir / "project/safe.txt");
  write_text(dir / "project/prod.private.env.json.real", "");
  // The link's own name is harmless; the name of its target decides. A symbolic link may be made
  // before its target exists, so the order of these two lines does not matter.
  stdfs::create_symlink(dir / "project/keys.private.env.json", dir / "project/alias.txt");
  write_text(dir / "project/keys.private.env.json", "{}");

  EXPECT_EQ(peek_path(project, dir / "project/a.txt").text, "inside\n");
  EXPECT_EQ(error_of(project, dir / "project/link.txt"), (dir / "project/link.txt").string() + " does not exist");
  EXPECT_EQ(error_of(project, dir / "project/../secret.txt"), (dir / "project/../secret.txt").string() + " does not exist");
  EXPECT_EQ(error_of(project, dir / "secret.txt"), (dir / "secret.txt").string() + " does not exist");
  EXPECT_EQ(error_of(project, dir / "project/alias.txt"),
            "zenip does not show http-client.private.env.json, it holds secrets");
  // No file of this name was written. The name alone is refused, here in mixed case, and the
  // answer is about secrets and not about a missing file.
  EXPECT_EQ(error_of(project, dir / "project/Dev.Private.Env.Json"),
            "zenip does not show http-client.private.env.json, it holds secrets");
}

model::Reference file_ref(const stdfs::path& root, const stdfs::path& path) {
  model::Reference ref;
  ref.file = model::FileRef{root, "other", path, std::nullopt};
  return ref;
}

// The references hold what must not use up one of the eight places: copies of one file and a link
// that leads out of the project.
TEST(DiskPeek, MessagesCarryAtMostEightPeeksOfTheirFiles) {
  TempDir dir;
  const stdfs::path root = dir / "project";
  for (int i = 0; i < 10; ++i) write_text(root / ("f" + std::to_string(i)), "text " + std::to_string(i));
  write_text(dir / "secret.txt", "outside\n");
  stdfs::create_symlink(dir / "secret.txt", root / "link.txt");
  model::Comment comment;
  for (int copy = 0; copy < 3; ++copy) comment.refs.push_back(file_ref(root, root / "f0"));
  comment.refs.push_back(file_ref(root, root / "link.txt"));  // points out of the project
  for (int i = 1; i < 10; ++i) comment.refs.push_back(file_ref(root, root / ("f" + std::to_string(i))));
  model::Event event;
  model::CommentAdded added;
  *added.comment = comment;
  event.payload = added;
  // f0 is referred to three times but gives one peek, and link.txt gives none. The places go to f0
  // to f7 in the order of the references, and f8 and f9 are left out.
  auto peeks = message_file_peeks(event);
  ASSERT_EQ(peeks.size(), 8u);
  EXPECT_EQ(peeks[0].path, root / "f0");
  EXPECT_EQ(peeks[1].path, root / "f1");
  EXPECT_EQ(peeks[7].path, root / "f7");

  // An event that adds no message has no file references to read; the answer is an empty list, not
  // an error.
  model::Event other;
  other.payload = model::CommentResolved{};
  EXPECT_TRUE(message_file_peeks(other).empty());
}

TEST(Listing, FoldersFirstThenLowerCasedNamesAndAtMost2000) {
  // z comes first only because it is a folder. The files are compared in lower case, so B stands
  // behind ab, while the listing keeps the names as they were given. Ä comes last, as its first
  // UTF-8 byte is above the ASCII letters.
  std::vector<model::FolderEntry> entries{{"B", false}, {"a", false}, {"z", true}, {"Ä", false}, {"ab", false}};
  auto listing = make_listing("/x", entries);
  std::vector<std::string> names;
  for (const auto& entry : listing.entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "ab", "B", "Ä"}));
  // One entry over the limit: 2000 are kept and `more` counts the one cut off. Exactly 2000
  // entries still fit, with `more` at 0.
  std::vector<model::FolderEntry> many(2001, model::FolderEntry{"f", false});
  auto cut = make_listing("/x", many);
  EXPECT_EQ(cut.entries.size(), 2000u);
  EXPECT_EQ(cut.more, 1u);
  EXPECT_EQ(make_listing("/x", std::vector<model::FolderEntry>(2000, model::FolderEntry{"f", false})).more, 0u);
  // The length is given because a string made from the bare literal would end at the NUL.
  EXPECT_TRUE(is_binary_content(std::string("a\0b", 3)));
  // These two bytes occur in no UTF-8 text, so content can count as binary without a NUL.
  EXPECT_TRUE(is_binary_content("\xff\xfe"));
  // The NUL stands at index 8000, just behind the first 8000 bytes, and no longer makes the
  // content binary.
  EXPECT_FALSE(is_binary_content(std::string(8000, 'a') + std::string(1, '\0')));
}

}  // namespace
}  // namespace zenip::server::peek
