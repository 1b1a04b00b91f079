// The home folder in written paths, by each reader's rule: one table of cases a rule.
// Every rule takes HOME set to the empty text as no home.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/home_path.hpp"
#include "support/scoped.hpp"

namespace zenip::home_path {
namespace {

using zenip::testing::ScopedEnv;

struct Case {
  std::optional<std::string> home;  // none: HOME unset
  std::string path;
  std::string answer;
  std::optional<std::string> profile = std::nullopt;  // USERPROFILE; none: unset
};

// Each case's answer under its HOME and USERPROFILE.
void expect_answers(const std::vector<Case>& cases, const std::function<std::string(const std::string&)>& answer) {
  for (const auto& c : cases) {
    ScopedEnv home("HOME", c.home ? c.home->c_str() : nullptr);
    ScopedEnv profile("USERPROFILE", c.profile ? c.profile->c_str() : nullptr);
    EXPECT_EQ(answer(c.path), c.answer) << "HOME=" << c.home.value_or("(unset)")
                                        << " USERPROFILE=" << c.profile.value_or("(unset)") << " " << c.path;
  }
}

// Settings, page properties and linked files: "~/" alone, joined and left as it is.
TEST(HomePath, ExpandsATildeSlashOnlyWithAHome) {
  const std::vector<Case> cases = {
      {"/users/ann", "~/a/b", "/users/ann/a/b"},
      {"/users/ann/", "~/a", "/users/ann/a"},
      {"/users/ann", "~", "~"},
      {"/users/ann", "~\\a", "~\\a"},
      {"/users/ann", "~user/x", "~user/x"},
      {"/users/ann", "/x/~/y", "/x/~/y"},
      {"/users/ann", "a/~/b", "a/~/b"},
      // Nothing further is done to the joined path.
      {"/users/ann", "~/a/../b", "/users/ann/a/../b"},
      {"/users//ann", "~/src", "/users//ann/src"},
      // Without a home the path stays as written: not "/a" at the root, not "a" below
      // the working folder.
      {"", "~/a", "~/a"},
      {std::nullopt, "~/a", "~/a"},
      {std::nullopt, "/x/y", "/x/y"},
  };
  expect_answers(cases, [](const std::string& path) { return expanded(path); });
}

// A program path typed on the settings page: "~" alone and "~\" too, HOME else
// USERPROFILE.
TEST(HomePath, ATypedPathTakesATildeAloneAndTheProfileFolder) {
  const std::vector<Case> cases = {
      {"/users/ann", "~", "/users/ann"},
      {"/users/ann", "~/bin/git", "/users/ann/bin/git"},
      {"/users/ann", "~\\bin", "/users/ann/bin"},
      {"/users/ann", "~user/git", "~user/git"},
      {"/users/ann", "/usr/bin/git", "/usr/bin/git"},
      {std::nullopt, "~", "/profiles/ann", "/profiles/ann"},
      {"", "~/git", "/profiles/ann/git", "/profiles/ann"},
      {"/users/ann", "~", "/users/ann", "/profiles/ann"},
      {std::nullopt, "~", "~"},
      {"", "~/git", "~/git", ""},
  };
  expect_answers(cases, [](const std::string& path) { return expanded_typed(path); });
}

// An editor's application: without a home the home is empty and the rest remains.
TEST(HomePath, AnEditorsTildeSlashWithoutAHomeLeavesTheRest) {
  const std::vector<Case> cases = {
      {"/users/ann", "~/Applications/Foo.app", "/users/ann/Applications/Foo.app"},
      {std::nullopt, "~/Applications/Foo.app", "Applications/Foo.app"},
      {"", "~/Applications/Foo.app", "Applications/Foo.app"},
      {"/users/ann", "~", "~"},
      {"/users/ann", "/Applications/Foo.app", "/Applications/Foo.app"},
  };
  expect_answers(cases, [](const std::string& path) { return expanded_or_rest(path); });
}

// A plugin's command: the texts joined with one "/", only for a home that is UTF-8.
TEST(HomePath, ACommandsTildeSlashTakesOnlyAUnicodeHome) {
  const std::vector<Case> cases = {
      {"/users/ann", "~/bin/half", "/users/ann/bin/half"},
      {"/users/ann/", "~/x", "/users/ann//x"},
      {"/users/\xC3\xA5sa", "~/x", "/users/\xC3\xA5sa/x"},
      {"/users/ann\xFF", "~/arg", "~/arg"},
      {"/users/ann", "~", "~"},
      {"/users/ann", "--root=~/x", "--root=~/x"},
      {"", "~/arg", "~/arg"},
      {std::nullopt, "~/arg", "~/arg"},
  };
  expect_answers(cases, [](const std::string& path) { return expanded_in_text(path); });
}

// Messages and the start folders: by HOME's text.
TEST(HomePath, ShortensOnlyPathsBelowAHome) {
  const std::vector<Case> cases = {
      {"/users/ann", "/users/ann/x/y", "~/x/y"},
      {"/users/ann/", "/users/ann/x/y", "~/x/y"},
      {"/home/ada", "/home/ada/docs/book", "~/docs/book"},
      {"/home/ada", "/home/adam/docs", "/home/adam/docs"},
      {"/home/ada", "/home/ada", "/home/ada"},
      {"/home/ada", "/srv/docs", "/srv/docs"},
      {"/", "/srv/docs", "/srv/docs"},
      {"", "/home/ada/docs", "/home/ada/docs"},
      {std::nullopt, "/home/ada/docs", "/home/ada/docs"},
  };
  expect_answers(cases, [](const std::string& path) { return shortened(path); });
}

// A linked file's label: by the names of the path, so a HOME of "/" or one with a
// doubled "/" holds the files below it too.
TEST(HomePath, LabelsPathsBelowAHomeNameByName) {
  const std::vector<Case> cases = {
      {"/home/ada", "/home/ada/notes/a.md", "~/notes/a.md"},
      {"/home/ada/", "/home/ada/notes/a.md", "~/notes/a.md"},
      {"/home//ada", "/home/ada/notes/a.md", "~/notes/a.md"},
      {"/", "/srv/notes/a.md", "~/srv/notes/a.md"},
      {"/home/ada", "/home/adam/a.md", "/home/adam/a.md"},
      {"/home/ada", "/home/ada", "/home/ada"},
      {"/home/ada", "/srv/a.md", "/srv/a.md"},
      {"", "/home/ada/a.md", "/home/ada/a.md"},
      {std::nullopt, "/home/ada/a.md", "/home/ada/a.md"},
  };
  expect_answers(cases, [](const std::string& path) { return shortened_by_names(path); });
}

}  // namespace
}  // namespace zenip::home_path
