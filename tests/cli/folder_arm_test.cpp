// The `zenip folder` arm's requests: each command's method and parameter object, keys
// in order, options not given as null, and the local refusal of `rename`.
#include <gtest/gtest.h>

#include "cli/arms.hpp"
#include "core/error.hpp"

namespace zenip::cli {
namespace {

TEST(FolderArm, EachCommandSendsItsMethodWithItsKeysInOrder) {
  struct Case {
    FolderCommand command;
    std::string method;
    std::string params;
  };
  // Parameters are compared as text, so key order and explicit nulls count. Rename becomes
  // folder.title or folder.rename_dir, depending on which member is set, and the other is not
  // sent. Move strips the outer slashes from the destination, so `/archive/2024/` is sent as
  // `archive/2024` and `/` as an empty text, but leaves `folder` as it is. The last member of
  // Favorite is the off flag, so true is sent as `"favorite":false`.
  const std::vector<Case> cases = {
      {folder::Create{"d1", "Getting started", std::nullopt}, "folder.create",
       R"({"document":"d1","title":"Getting started","parent":null})"},
      {folder::Create{"d1", "Q4", "planung"}, "folder.create", R"({"document":"d1","title":"Q4","parent":"planung"})"},
      {folder::Rename{"d1", "guides", std::nullopt, "Guides"}, "folder.title",
       R"({"document":"d1","folder":"guides","title":"Guides"})"},
      {folder::Rename{"d1", "guides", "howto", std::nullopt}, "folder.rename_dir",
       R"({"document":"d1","folder":"guides","name":"howto"})"},
      {folder::Move{"d1", "guides/old", "/"}, "folder.move", R"({"document":"d1","folder":"guides/old","into":""})"},
      {folder::Move{"d1", "/old/", "/archive/2024/"}, "folder.move",
       R"({"document":"d1","folder":"/old/","into":"archive/2024"})"},
      {folder::Archive{"d1", "q4"}, "folder.archive", R"({"document":"d1","folder":"q4"})"},
      {folder::Restore{"d1", "q4"}, "folder.restore", R"({"document":"d1","folder":"q4"})"},
      {folder::Favorite{"d1", "guides", true}, "folder.favorite", R"({"document":"d1","folder":"guides","favorite":false})"},
      {folder::Favorite{"d1", "guides", false}, "folder.favorite", R"({"document":"d1","folder":"guides","favorite":true})"},
  };
  for (const auto& c : cases) {
    const auto [method, params] = arms::folder_request(c.command);
    // The parameters are printed on failure because several cases share a method name.
    EXPECT_EQ(method, c.method) << c.params;
    EXPECT_EQ(json::to_compact(params), c.params);
  }
}

TEST(FolderArm, RenameTakesANameOrATitleNeverBoth) {
  // Covers both wrong forms: name and title together, and neither of them.
  for (const auto& rename : {folder::Rename{"d1", "g", "x", "G"}, folder::Rename{"d1", "g", std::nullopt, std::nullopt}}) {
    try {
      arms::folder_request(rename);
      // Reached just when no error was thrown; without it a missing refusal would pass unnoticed.
      ADD_FAILURE() << "no refusal";
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), "give the folder a new name on disk or a new --title, one of them");
    }
  }
}

}  // namespace
}  // namespace zenip::cli
