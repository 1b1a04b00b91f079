// Folders that pages are filed into must stay in the book.
#include <gtest/gtest.h>

#include "book/filing.hpp"
#include "support/scoped.hpp"

// Samples are built with designated initializers that leave the other members at
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zenip::book::testing {
namespace {

// Checks which folders pages may be filed into, on a real directory tree with symbolic links built
// in a temporary directory. The first test asks about single folder names; the second passes a
// whole configuration through and looks at both the folders kept and the warnings given for the
// others.
TEST(Filing, FoldersThatLeaveTheBookAreRefused) {
  zenip::testing::TempDir root;
  std::filesystem::path book = root / "book";
  std::filesystem::create_directories(book / "archive");
  std::filesystem::create_directories(root / "outside");
  // This link sits inside the book but leads out of it, so "escape" is refused although its name
  // holds no "..".
  std::filesystem::create_symlink(root / "outside", book / "escape");
  std::filesystem::create_symlink(book / "archive", book / "inner");

  struct FolderCase {
    std::string folder;
    bool stays;
  };
  // The length 3 keeps the NUL byte in the last folder name; without it the string would end at
  // "a", a plain name inside the book.
  const std::vector<FolderCase> cases = {
      {"archive/done", true},   // need not exist yet
      {"archive", true},        {"", true},
      {".", true},              {"a/../archive", true},
      {"inner/done", true},     // a link that stays inside
      {"../outside", false},    {"archive/../../outside", false},
      {"..", false},            {"/tmp", false},
      {"escape", false},        {"escape/new/deeper", false},
      {"inner/../../outside", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_stays_in_book(book, c.folder), c.stays) << c.folder;
}

TEST(Filing, TablesKeepOnlyTheFoldersInsideAndWarnOfTheOthers) {
  zenip::testing::TempDir root;
  std::filesystem::create_directories(root / "book");
  BookConfig config;
  // One property for each outcome: `Plain` has no folders and drops out without a warning,
  // `Status` loses one of its three, and `Where` loses its only one and drops out whole. That
  // makes one kept property and two warnings.
  config.properties = {
      PropertyConfig{.name = "Plain"},
      PropertyConfig{.name = "Status",
                     .type = model::PropertyKind::status,
                     .file_into = {{"done", "archive/done"}, {"gone", "../elsewhere"}, {"shipped", "archive/done"}}},
      PropertyConfig{.name = "Where", .file_into = {{"root", "/etc"}}},
  };
  std::vector<model::Diagnostic> diagnostics;
  auto kept = filing_properties(config, root / "book", diagnostics);
  // Must be fatal, as the next lines read the first element.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].first, "Status");
  EXPECT_EQ(kept[0].second.file_into,
            (std::map<std::string, std::string>{{"done", "archive/done"}, {"shipped", "archive/done"}}));
  EXPECT_EQ(kept[0].second.type, model::PropertyKind::status);
  // The warnings come in the order of the properties, `Status` before `Where`.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].severity, model::Severity::warning);
  EXPECT_EQ(diagnostics[0].message,
            "the folder `../elsewhere` that `Status` files pages into for `gone` lies outside the book; no page is "
            "moved there");
  EXPECT_FALSE(diagnostics[0].line);
  EXPECT_EQ(diagnostics[1].message,
            "the folder `/etc` that `Where` files pages into for `root` lies outside the book; no page is moved there");
}

}  // namespace
}  // namespace zenip::book::testing
