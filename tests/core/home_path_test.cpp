// A leading "~/" and its shortening back follow one rule everywhere: HOME stands for
// "~" only when it is set and not empty.
#include <gtest/gtest.h>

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
};

// Each case's answer under its HOME.
template <class Answer>
void expect_answers(const std::vector<Case>& cases, Answer answer) {
  for (const auto& c : cases) {
    ScopedEnv home("HOME", c.home ? c.home->c_str() : nullptr);
    EXPECT_EQ(answer(c.path), c.answer) << "HOME=" << c.home.value_or("(unset)") << " " << c.path;
  }
}

TEST(HomePath, ExpandsATildeSlashOnlyWithAHome) {
  const std::vector<Case> cases = {
      {"/users/ann", "~/a/b", "/users/ann/a/b"},
      {"/users/ann/", "~/a", "/users/ann/a"},
      {"/users/ann", "~", "~"},
      {"/users/ann", "~user/x", "~user/x"},
      {"/users/ann", "/x/~/y", "/x/~/y"},
      {"/users/ann", "a/~/b", "a/~/b"},
      // Without a home the path stays as written: not "/a" at the root, not "a" below
      // the working folder.
      {"", "~/a", "~/a"},
      {std::nullopt, "~/a", "~/a"},
      {std::nullopt, "/x/y", "/x/y"},
  };
  expect_answers(cases, [](const std::string& path) { return expanded(path); });
}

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

}  // namespace
}  // namespace zenip::home_path
