// Book resources: kinds, titles, existence, text versions and the warnings of entries
// that cannot be used.
#include <gtest/gtest.h>

#include "book/resources.hpp"
#include "core/record.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// An entry for a file, with url left unset. An entry must have exactly one of path and url; the
// other tests of refusal rely on both helpers keeping to that.
ResourceConfig file_entry(std::string path, bool edit = false) {
  ResourceConfig entry;
  entry.path = std::move(path);
  entry.edit = edit;
  return entry;
}

// An entry for a web address, with path left unset.
ResourceConfig link_entry(std::string url) {
  ResourceConfig entry;
  entry.url = std::move(url);
  return entry;
}

// The kind of a file comes from its extension without regard to case, that of a link from its
// host. A name without an extension, such as "Makefile", or one that is only a dot and a word,
// such as ".env", falls back to "file", as does an unknown extension.
TEST(Resources, KindsByExtensionAndHost) {
  struct Case {
    const char* path;
    const char* kind;
  };
  for (const auto& c : std::vector<Case>{{"spec.PDF", "pdf"},
                                         {"shot.jpeg", "image"},
                                         {"a/clip.webm", "video"},
                                         {"x.tgz", "archive"},
                                         {"deck.key", "slides"},
                                         {"t.csv", "sheet"},
                                         {"letter.odt", "document"},
                                         {"run.log", "text"},
                                         {"Makefile", "file"},
                                         {".env", "file"},
                                         {"x.bin", "file"}})
    EXPECT_EQ(resource_file_kind(c.path), c.kind) << c.path;

  EXPECT_EQ(resource_host("https://www.github.com/o/r/pull/1"), "github.com");
  EXPECT_EQ(resource_host("HTTP://www.www.Example.com:8080?x"), "example.com:8080");
  EXPECT_EQ(resource_host("jira.example.org#top"), "jira.example.org");

  TempDir dir;
  std::vector<model::Diagnostic> warnings;
  // No file is needed for links, so the empty folder only serves as the root that paths would
  // start from.
  auto list = read_resources(dir.path(),
                             std::vector{link_entry("https://www.github.com/o/r/pull/1"),
                                         link_entry("https://gist.github.com/x"), link_entry("https://notgithub.com/x"),
                                         link_entry("https://team.atlassian.net/browse/A-1"),
                                         link_entry("https://de.linkedin.com/in/x"), link_entry("https://www.xing.com/p")},
                             warnings);
  // The size is asserted, not merely expected, because the lines below index into the list.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].kind, "github");
  EXPECT_EQ(list[0].title, "github.com");
  EXPECT_TRUE(list[0].exists);
  // A subdomain counts as its parent's service, but only at a dot: gist.github.com is github,
  // while notgithub.com, which merely ends in the same letters, stays a plain link.
  EXPECT_EQ(list[1].kind, "github");
  EXPECT_EQ(list[2].kind, "link");
  EXPECT_EQ(list[3].kind, "jira");
  EXPECT_EQ(list[4].kind, "linkedin");
  EXPECT_EQ(list[5].kind, "xing");
  EXPECT_TRUE(warnings.empty());
}

TEST(Resources, FilesVersionsAndWarnings) {
  TempDir dir;
  write_text(dir / "book/notes.txt", "same");
  write_text(dir / "book/copy.md", "same");
  write_text(dir / "book/table.csv", "a,b\n");
  write_text(dir / "book/spec.pdf", "%PDF");
  write_text(dir / "outside.log", "up here\n");
  write_text(dir / "book/http-client.private.env.json", "{\"token\":\"secret\"}");
  // Three MiB is too large to be offered as text, though ".log" is a text kind. The entry must
  // still be listed with its size.
  write_text(dir / "book/big.log", std::string(3 * 1024 * 1024, 'x'));
  // The root lies one level below the temporary folder, so "../outside.log" names a file that
  // exists outside the book.
  const auto root = dir / "book";

  ResourceConfig titled;
  titled.title = "Nothing";
  std::vector<ResourceConfig> entries = {
      file_entry("notes.txt"),                        // 0
      ResourceConfig{},                               // 1: refused, empty label
      titled,                                         // 2: refused, titled
      file_entry("copy.md"),                          // 3
      file_entry("table.csv", true),                  // 4
      file_entry("spec.pdf", true),                   // 5
      file_entry("../outside.log"),                   // 6
      file_entry("missing.txt"),                      // 7
      file_entry("http-client.private.env.json"),     // 8
      file_entry("big.log"),                          // 9
  };
  entries[1].url = std::nullopt;
  std::vector<model::Diagnostic> warnings;
  auto list = read_resources(root, entries, warnings);
  // Ten entries go in and the two without path or url are left out. A missing file is not left
  // out, it is only marked as not existing.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0].index, 0u);
  // The index is the place in the configuration, not in the result. With entries 1 and 2 refused,
  // list[1] is entry 3, and from there on list[i] is entry i + 2.
  EXPECT_EQ(list[1].index, 3u);
  EXPECT_EQ(list[0].title, "notes.txt");
  EXPECT_TRUE(list[0].text);
  ASSERT_TRUE(list[0].version);
  EXPECT_EQ(list[0].version->size(), 16u);
  // The version depends on the content alone, so two files of different names and extensions share
  // it.
  EXPECT_EQ(list[0].version, list[1].version);  // same content
  EXPECT_EQ(*list[0].version, "0967115f2813a354");  // SHA-256 of "same", first 8 bytes
  EXPECT_EQ(list[0].size, 4u);

  EXPECT_EQ(list[2].kind, "sheet");
  EXPECT_TRUE(list[2].edit);
  EXPECT_EQ(list[3].kind, "pdf");
  // The wish to edit is dropped for a file that is no text, and a warning says so; the entry
  // itself stays.
  EXPECT_FALSE(list[3].edit);
  EXPECT_FALSE(list[3].text);
  EXPECT_TRUE(list[4].exists);  // outside the book folder, still listed
  EXPECT_EQ(list[4].size, 8u);
  EXPECT_FALSE(list[5].exists);
  // Without a file there is no size at all, which differs from a size of 0 for an empty file.
  EXPECT_FALSE(list[5].size);
  // A private environment file is listed as the file it is, but is never a text.
  EXPECT_EQ(list[6].kind, "text");
  EXPECT_TRUE(list[6].exists);
  EXPECT_EQ(list[6].size, 18u);
  EXPECT_FALSE(list[6].text);
  EXPECT_FALSE(list[6].version);
  EXPECT_FALSE(list[6].edit);
  EXPECT_TRUE(list[7].exists);
  EXPECT_EQ(list[7].size, 3u * 1024 * 1024);
  // Kind and text are separate answers: past the size limit the file has neither text nor version,
  // and no warning is given for it.
  EXPECT_FALSE(list[7].text);
  EXPECT_FALSE(list[7].version);

  std::vector<std::string> messages;
  for (const auto& warning : warnings) {
    EXPECT_EQ(warning.severity, model::Severity::warning);
    // Warnings about resources carry no line number, so the message alone has to name the entry.
    EXPECT_FALSE(warning.line);
    messages.push_back(warning.message);
  }
  // Warnings follow the order of the entries. The label is the title, or the path where no title
  // is set; entry 1 has neither, which leaves the two blanks in the first message.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "the resource  needs a path or a url, not both and not neither",
                          "the resource `Nothing` needs a path or a url, not both and not neither",
                          "the resource spec.pdf has `edit = true`, but only a text file can be edited",
                          "the resource file missing.txt does not exist",
                      }));
  std::string json = record::to_compact(list[2]);
  // An unset note must leave no key behind, rather than a null.
  EXPECT_EQ(json.find("\"note\""), std::string::npos);
}

TEST(Resources, ResolvedOnceThroughLinks) {
  TempDir dir;
  write_text(dir / "real/data.txt", "x");
  write_text(dir / "real/keys.private.env.json", "{}");
  std::filesystem::create_directories(dir / "book");
  std::filesystem::create_symlink(dir / "real/data.txt", dir / "book/link.txt");
  std::filesystem::create_symlink(dir / "real/keys.private.env.json", dir / "book/keys.json");
  std::filesystem::create_directories(dir / "book/folder");
  // The answer is the real file, not the link, so it can be compared with a path built from the
  // temporary folder.
  EXPECT_EQ(resolve_resource_file(dir / "book", "link.txt"), dir / "real/data.txt");
  // There is no folder x: the dots are taken out of the path text before the disk is asked, since
  // a lookup through x would fail.
  EXPECT_EQ(resolve_resource_file(dir / "book", "./x/../link.txt"), dir / "real/data.txt");
  // An absolute path is taken as it stands and is not placed below the root.
  EXPECT_EQ(resolve_resource_file(dir / "book", (dir / "real/data.txt").string()), dir / "real/data.txt");
  EXPECT_EQ(resolve_resource_file(dir / "book", "keys.json"), std::nullopt);  // its real name is private
  // The two functions differ here: this one finds a private file as well, so it can be listed with
  // its size, while resolve_resource_file gives nothing for it.
  EXPECT_EQ(find_resource_file(dir / "book", "keys.json"), dir / "real/keys.private.env.json");
  // A folder is no resource file, for either function.
  EXPECT_EQ(find_resource_file(dir / "book", "folder"), std::nullopt);
  EXPECT_EQ(resolve_resource_file(dir / "book", "folder"), std::nullopt);
  EXPECT_EQ(resolve_resource_file(dir / "book", "none.txt"), std::nullopt);
  EXPECT_TRUE(is_text_resource("a/b.CSV"));
  EXPECT_FALSE(is_text_resource("a/x.PRIVATE.env.json"));
  EXPECT_FALSE(is_text_resource("a/b.pdf"));

  // Listed through the link: there, with its size, but no text to show.
  std::vector<model::Diagnostic> warnings;
  // The entry's own name, keys.json, looks like an ordinary text; the name behind the link
  // decides. The size of 2 is that of the target's "{}".
  auto list = read_resources(dir / "book", std::vector{file_entry("keys.json")}, warnings);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].exists);
  EXPECT_EQ(list[0].size, 2u);
  EXPECT_FALSE(list[0].text);
  EXPECT_FALSE(list[0].version);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace zenip::book
