// The four dictionary methods through a real server: the answer's book, file and
// listing, the changes and their journals, and the refusals.
#include <gtest/gtest.h>

#include "core/text.hpp"
#include "server/dictation_feature/dictation_server.hpp"

namespace zenip::testing {
namespace {

// Each test gets its own server in a fresh temporary folder, so a book's word list starts empty
// and the files can be checked whole.
class DictionaryMethodsTest : public ::testing::Test {
 protected:
  json::value term_call(std::string_view method, json::value p) { return server.call(method, p); }
  // Works out the folder from a hash of the book's path and does not create it, so a test can also
  // check that it is absent.
  std::filesystem::path folder() const {
    return server.home() / "dictionary" / text::fnv1a64_hex(server.book().string());
  }
  std::string terms_of(const json::value& answer) { return json::to_compact(answer.at("terms")); }

  // Must stay above server: members are initialised in declaration order, and the reference binds
  // to the server this one holds.
  DictationServer dictation;
  ConversationServer& server = *dictation.server;
};

TEST_F(DictionaryMethodsTest, ListAddEditDelete) {
  json::value listed = term_call("dictionary.list", params({{"document", "d1"}}));
  EXPECT_EQ(text_at(listed, "file"), (folder() / "woerterbuch.txt").string());
  EXPECT_FALSE(text_at(listed, "book").empty());
  EXPECT_EQ(terms_of(listed), "[]");
  // Listing only reads: asking for an empty list leaves no folder behind.
  EXPECT_FALSE(std::filesystem::exists(folder()));

  // The blanks around the term are trimmed before it is stored.
  EXPECT_EQ(terms_of(term_call("dictionary.add", params({{"document", "d1"}, {"term", "  Superwhisper "}}))),
            R"([{"term":"Superwhisper","added":true}])");
  // The book's path works in place of the id d1. Kubernetes is listed first although it was added
  // second.
  EXPECT_EQ(terms_of(term_call("dictionary.add", params({{"document", json::value(server.book().string())}, {"term", "Kubernetes"}}))),
            R"([{"term":"Kubernetes","added":true},{"term":"Superwhisper","added":true}])");
  EXPECT_EQ(terms_of(term_call("dictionary.edit", params({{"document", "d1"}, {"from", "Kubernetes"}, {"to", "kubectl"}}))),
            R"([{"term":"kubectl","added":true},{"term":"Superwhisper","added":true}])");
  EXPECT_EQ(terms_of(term_call("dictionary.delete", params({{"document", "d1"}, {"term", "Superwhisper"}}))),
            R"([{"term":"kubectl","added":true}])");
  // An edit is journalled as deleting the old term, so Kubernetes stands here next to the term
  // that was really deleted, in the order of the calls.
  EXPECT_EQ(read_text(folder() / "deleted.txt"), "Kubernetes\nSuperwhisper\n");
  EXPECT_EQ(read_text(folder() / "woerterbuch.txt"), "kubectl\n");
}

TEST_F(DictionaryMethodsTest, Refusals) {
  // The leading blank does not hide the #, so the term is refused as a comment line would be.
  auto error = server.error("dictionary.add", params({{"document", "d1"}, {"term", " # no"}}));
  EXPECT_EQ(error.at("code"), "invalid_request");
  EXPECT_EQ(error.at("message"), json::value("a term is one line of text that does not start with #"));
  EXPECT_FALSE(std::filesystem::exists(folder()));

  // A diagram gets a document id when opened but is not a book, so it is refused with the same
  // message as the unknown id d99.
  write_text(server.dir() / "flow.mmd", "flowchart TD\n  A --> B\n");
  auto opened = server.call("document.open", params({{"path", json::value((server.dir() / "flow.mmd").string())}}));
  std::string diagram = text_at(opened, "id");
  error = server.error("dictionary.list", params({{"document", json::value(diagram)}}));
  EXPECT_EQ(error.at("code"), "not_found");
  EXPECT_EQ(error.at("message"), json::value(diagram + " is no open book"));
  EXPECT_EQ(server.error("dictionary.list", params({{"document", "d99"}})).at("message"), json::value("d99 is no open book"));
  // A missing or null parameter is invalid_params, while a string that is no usable term is
  // invalid_request.
  EXPECT_EQ(server.error("dictionary.list", params({})).at("code"), "invalid_params");
  EXPECT_EQ(server.error("dictionary.add", params({{"document", "d1"}, {"term", nullptr}})).at("code"),
            "invalid_params");
}

TEST_F(DictionaryMethodsTest, AWordFileThatDoesNotReadIsNeverOverwritten) {
  std::filesystem::create_directories(folder());
  // The bytes ff and fe never occur in UTF-8. The readable line before them is what would be lost
  // if the add took the file for empty and wrote it anew.
  const std::string broken = "Mine\n\xff\xfe\n";
  write_text(folder() / "added.txt", broken);
  auto error = server.error("dictionary.add", params({{"document", "d1"}, {"term", "New"}}));
  EXPECT_EQ(error.at("code"), "invalid_request");
  EXPECT_EQ(error.at("message"), json::value("reading " + (folder() / "added.txt").string() + ": the file is not UTF-8 text"));
  EXPECT_EQ(read_text(folder() / "added.txt"), broken);
}

}  // namespace
}  // namespace zenip::testing
