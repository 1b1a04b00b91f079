// Paths the command line sends: made absolute, and which parameters are rewritten.
#include <gtest/gtest.h>

#include "client/absolute.hpp"
#include "support/scoped.hpp"

namespace zenip::client {
namespace {

// Runs the test body inside a temporary working folder holding a few files.
class InFolder : public ::testing::Test {
 protected:
  // The working folder belongs to the whole process, so the old one is saved before the change.
  // The files `d13`, `d` and `d1x` exist on purpose: they let the tests tell a name that looks
  // like a document id from one that is only a file.
  void SetUp() override {
    old_ = std::filesystem::current_path();
    for (const char* name : {"d13", "d", "d1x", "a.md", "b.md"}) testing::write_text(dir_ / name, "x");
    std::filesystem::create_directory(dir_ / "book");
    std::filesystem::current_path(dir_.path());
  }
  // Runs before the members are destroyed, so the process has left the folder by the time `dir_`
  // goes.
  void TearDown() override { std::filesystem::current_path(old_); }
  std::string abs(const std::string& name) const { return (dir_ / name).string(); }

  testing::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(InFolder, DocumentIdsStayAndOtherExistingNamesBecomePaths) {
  struct Case {
    std::string value;
    std::string sent;
  };
  const Case cases[] = {
      {"d13", "d13"},           // an id, although a file of that name exists
      {"d", abs("d")},          // the letter alone is a path
      {"d1x", abs("d1x")},      // digits then another character: a path
      {"a.md", abs("a.md")},
      {"./book/../a.md", abs("a.md")},
      {"book", abs("book")},    // folders too
      {"missing.md", "missing.md"},  // nothing there: left for the server to refuse
      {"/elsewhere/x.md", "/elsewhere/x.md"},
  };
  for (const auto& c : cases) {
    json::value params = json::object{{"document", c.value}};
    // The parameters are rewritten in place, so the same object is checked afterwards.
    absolutize_path_params("comment.list", params);
    EXPECT_EQ(params.at("document").as_string(), c.sent) << c.value;
  }
}

TEST_F(InFolder, TargetOnlyForDocumentMethods) {
  // Both names exist as files, so whether `target` changes depends on the method alone:
  // `document.get` rewrites it, `comment.list` leaves it and still rewrites `document`. The near
  // miss `documents.get` shows that starting with the word `document` is not enough.
  json::value get = json::object{{"document", "a.md"}, {"target", "b.md"}};
  absolutize_path_params("document.get", get);
  EXPECT_EQ(get.at("document").as_string(), abs("a.md"));
  EXPECT_EQ(get.at("target").as_string(), abs("b.md"));
  json::value list = json::object{{"document", "a.md"}, {"target", "b.md"}};
  absolutize_path_params("comment.list", list);
  EXPECT_EQ(list.at("document").as_string(), abs("a.md"));
  EXPECT_EQ(list.at("target").as_string(), "b.md");
  json::value near_miss = json::object{{"target", "b.md"}};
  absolutize_path_params("documents.get", near_miss);
  EXPECT_EQ(near_miss.at("target").as_string(), "b.md");
}

TEST_F(InFolder, ValuesThatAreNoStringsAndParamsThatAreNoObjectStay) {
  json::value params = json::object{{"document", 13}, {"target", nullptr}};
  absolutize_path_params("document.get", params);
  EXPECT_EQ(json::to_compact(params), "{\"document\":13,\"target\":null}");
  // Parameters that are no object pass through without an exception.
  json::value none = nullptr;
  absolutize_path_params("document.get", none);
  EXPECT_TRUE(none.is_null());
}

TEST_F(InFolder, AbsolutePathFollowsLinksOrFoldsDots) {
  std::filesystem::create_symlink(dir_ / "book", dir_ / "shelf");
  // The link is resolved to the folder behind it. The comparison holds only while `dir_.path()`
  // itself contains no links.
  EXPECT_EQ(absolute_path("shelf"), dir_ / "book");
  // With nothing on disk to follow, the path is folded as text: up one folder, into `other`, then
  // `x/..` cancels out and leaves `other/y`.
  EXPECT_EQ(absolute_path("../other/./x/../y"), dir_.path().parent_path() / "other/y");
  EXPECT_EQ(absolute_path("/no/such/../dir"), std::filesystem::path("/no/dir"));
}

TEST(FoldDots, DotsAndDoubleDots) {
  // A `..` removes the part before it, at the root it has nothing to remove and vanishes, and a
  // trailing slash is dropped.
  EXPECT_EQ(fold_dots("/a/./b/../c"), std::filesystem::path("/a/c"));
  EXPECT_EQ(fold_dots("/../a"), std::filesystem::path("/a"));
  EXPECT_EQ(fold_dots("/a/b/"), std::filesystem::path("/a/b"));
}

TEST(DocumentId, LetterDAndDigits) {
  // An id is a lowercase `d` followed by at least one digit and nothing else.
  EXPECT_TRUE(is_document_id("d0"));
  EXPECT_TRUE(is_document_id("d13"));
  EXPECT_FALSE(is_document_id("d"));
  EXPECT_FALSE(is_document_id("D13"));
  EXPECT_FALSE(is_document_id("d1x"));
  EXPECT_FALSE(is_document_id("d-1"));
}

}  // namespace
}  // namespace zenip::client
