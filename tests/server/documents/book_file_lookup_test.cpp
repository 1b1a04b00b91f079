// Which file a path written in a book's page names, on real files and links in a
// temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/documents/book_file_lookup.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// Each case gives a location, a path as written there, the files the book shows from outside, and
// the file expected back. Only an existing file in the book or in the shown list resolves; a
// folder, a missing name or a private env file, whatever the case of its letters, comes to
// nothing.
TEST(BookFileLookup, OnlyFilesOfTheBookResolve) {
  testing::TempDir dir;
  const stdfs::path book = dir.path() / "book";
  testing::write_text(book / "pictures" / "cat.png", "png");
  testing::write_text(book / "notes.md", "# Notes\n");
  testing::write_text(book / "http-client.private.env.json", "{}");
  testing::write_text(book / "Local.Private.Env.JSON", "{}");
  testing::write_text(dir.path() / "notes.md", "# Beside\n");
  testing::write_text(dir.path() / "shown.md", "# Shown\n");
  testing::write_text(dir.path() / "secret" / "key.txt", "key");
  // Through this link `out/key.txt` looks like a path inside the book while its bytes lie beside
  // it, so a check of the spelling alone would let it through.
  stdfs::create_directory_symlink(dir.path() / "secret", book / "out");
  const std::vector<stdfs::path> shown = {dir.path() / "shown.md", dir.path() / "secret" / "key.txt"};

  struct Case {
    stdfs::path location;
    const char* written;
    std::vector<stdfs::path> shown;
    std::optional<stdfs::path> expected;
  };
  // `@up` is one step up: `pictures/@up/notes.md` comes to book/notes.md, and a second `@up`
  // reaches the notes.md beside the book, which exists but is not shown. The last case starts from
  // a page's file, so its path counts from the folder holding that page.
  const std::vector<Case> cases = {
      {book, "pictures/cat.png", {}, book / "pictures" / "cat.png"},
      {book, "pictures/./../pictures//cat.png", {}, book / "pictures" / "cat.png"},
      {book, "pictures/@up/notes.md", {}, book / "notes.md"},
      {book, "pictures/@up/@up/notes.md", {}, std::nullopt},
      {book, "../notes.md", {}, std::nullopt},
      {book, "@up/shown.md", {}, std::nullopt},
      {book, "@up/shown.md", shown, dir.path() / "shown.md"},
      {book, "out/key.txt", {}, std::nullopt},
      {book, "@up/secret/key.txt", shown, dir.path() / "secret" / "key.txt"},
      {book, "pictures", {}, std::nullopt},
      {book, "http-client.private.env.json", {}, std::nullopt},
      {book, "Local.Private.Env.JSON", {}, std::nullopt},
      {book, "missing.png", {}, std::nullopt},
      {book / "notes.md", "pictures/cat.png", {}, book / "pictures" / "cat.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location.string() + " " + c.written);
    EXPECT_EQ(resolve_book_file(c.location, c.written, c.shown), c.expected);
  }
}

TEST(BookFileLookup, ABookShowsItsLinkedFilesAndWhatTheyReferTo) {
  testing::TempDir dir;
  const stdfs::path book = dir.path() / "book";
  testing::write_text(book / "index.md", "# Home\n\n![inside](pic.png)\n");
  testing::write_text(book / "linked.md", "---\nfile: ../outside/notes.md\n---\n");
  testing::write_text(dir.path() / "outside" / "notes.md",
                      "# Notes\n\n![cat](cat.png) [web](https://x.test/a.png) [top](#notes)\n");
  testing::write_text(dir.path() / "outside" / "cat.png", "png");
  stdfs::create_directories(dir.path() / "home");
  auto state = new_server_state(dir.path() / "home" / "state.json");
  // The linked file comes first, then the picture it refers to. The web address and the `#notes`
  // anchor name no file, and pic.png belongs to the book itself.
  EXPECT_EQ(files_shown_outside(*state, book),
            (std::vector<stdfs::path>{dir.path() / "outside" / "notes.md", dir.path() / "outside" / "cat.png"}));
}

}  // namespace
}  // namespace zenip::server
