// The file names the server gives pages it makes: slugs of titles and the stems of
// linked pages, on real folders (a git repository is recognised by its ".git").
#include <gtest/gtest.h>

#include <filesystem>

#include "server/documents/pages_migration.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

TEST(PageNames, TitlesBecomeFileNameSlugs) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Release Notes  ", "release-notes"},
      {"Größe über Äpfel", "groesse-ueber-aepfel"},
      {"Straße", "strasse"},
      {"café & crème", "caf-cr-me"},
      {"--a__b--", "a-b"},
      {"v1.2 plan", "v1-2-plan"},
      {"", "untitled"},
      {"  ---  ", "untitled"},
      {"日本", "untitled"},
  };
  for (const auto& [title, slug] : cases) EXPECT_EQ(slugify_title(title), slug) << title;
}

TEST(PageNames, LinkedPagesAreNamedAfterTheirFile) {
  testing::TempDir dir;
  const auto repo = dir.path() / "repo";
  std::filesystem::create_directories(repo / ".git");
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {repo / "docs" / "plan.md", "docs-plan"},
      {repo / "docs" / "notes.txt", "docs-notes-txt"},
      {repo / "README.markdown", "repo-readme"},
      {dir.path() / "loose" / "Plan.MD", "plan-md"},
      {dir.path() / "loose" / "index.md", "loose-index"},
  };
  for (const auto& [file, stem] : cases) EXPECT_EQ(linked_page_stem(file), stem) << file;
}

}  // namespace
}  // namespace zenip::server
