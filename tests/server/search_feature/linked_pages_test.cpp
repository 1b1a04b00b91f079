// `search` on a real server whose watcher follows the book, for pages the book reads
// through symbolic links: a folder linked in from outside, a page linked in, a write
// through each link and an edit of each target outside the book. The running server
// finds the new words and no longer the old as soon as the write is done, and the
// page list and blocks follow as before; a link made in the book reloads it as a
// folder made in it does, and the watcher follows the links' targets, so the pages are
// told of every one of these writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// The pages whose hits a search for the word gives, in the order given.
std::vector<std::string> pages_found(ConversationServer& server, std::string_view word) {
  const json::value answer = server.call("search", json::object{{"query", word}, {"scope", "pages"}});
  std::vector<std::string> pages;
  for (const auto& hit : answer.at("hits").as_array()) pages.emplace_back(hit.at("page").as_string());
  return pages;
}

std::vector<std::string> page_list(ConversationServer& server) {
  const json::value answer = server.call("document.get", json::object{{"target", "d1"}});
  std::vector<std::string> pages;
  for (const auto& page : answer.at("book").at("pages").as_array()) pages.emplace_back(page.at("id").as_string());
  return pages;
}

bool page_holds(ConversationServer& server, const std::string& page, std::string_view words) {
  const json::value view = server.call("page.get", json::object{{"document", "d1"}, {"page", json::value(page)}});
  for (const auto& block : view.at("blocks").as_array()) {
    if (std::string_view(block.at("text").as_string()).find(words) != std::string_view::npos) return true;
  }
  return false;
}

using Pages = std::vector<std::string>;

TEST(LinkedPagesSearch, FindsTheWordsOfPagesReachedThroughLinksOnceWritten) {
  ConversationServer server;
  const stdfs::path outside = server.dir() / "outside";
  write_text(outside / "shelf" / "shelf.md", "# Shelf\n\nThe quokka sleeps.\n");
  write_text(outside / "lone.md", "# Lone\n\nA wombat digs.\n");
  // Searched once before any link is made: the index is built and kept.
  EXPECT_EQ(pages_found(server, "quokka"), Pages{});
  EXPECT_EQ(pages_found(server, "wombat"), Pages{});

  const auto since = server.call("status", nullptr).at("cursor").to_number<std::uint64_t>();
  stdfs::create_directory_symlink(outside / "shelf", server.book() / "shelf");
  EXPECT_EQ(pages_found(server, "quokka"), Pages{"shelf/shelf"});
  // The pages are told the book changed, as for a folder made in it.
  const json::value told = server.call(
      "events.wait", json::object{{"since", since}, {"kinds", json::array{"document_changed"}}, {"timeout_ms", 20000}});
  EXPECT_FALSE(told.at("events").as_array().empty());
  stdfs::create_symlink(outside / "lone.md", server.book() / "lone.md");
  EXPECT_EQ(pages_found(server, "wombat"), Pages{"lone"});
  const Pages listed = page_list(server);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "shelf/shelf"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "lone"), listed.end());

  struct Step {
    const char* name;
    stdfs::path file;  // written as it is named: through the link or at the target
    std::string page;
    std::string old_word;
    std::string new_word;
  };
  const Step steps[] = {
      {"a write through the linked folder", server.book() / "shelf" / "shelf.md", "shelf/shelf", "quokka", "numbat"},
      {"an edit of the folder's target", outside / "shelf" / "shelf.md", "shelf/shelf", "numbat", "bilby"},
      {"a write through the linked page", server.book() / "lone.md", "lone", "wombat", "dingo"},
      {"an edit of the page's target", outside / "lone.md", "lone", "dingo", "platypus"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto before = server.call("status", nullptr).at("cursor").to_number<std::uint64_t>();
    write_text(step.file, "# " + step.page + "\n\nThe " + step.new_word + " is here now.\n");
    // The watcher follows the link's target too: the pages are told.
    const json::value changed = server.call("events.wait", json::object{{"since", before},
                                                                         {"kinds", json::array{"document_changed"}},
                                                                         {"timeout_ms", 20000}});
    EXPECT_FALSE(changed.at("events").as_array().empty());
    EXPECT_EQ(pages_found(server, step.new_word), Pages{step.page});
    EXPECT_EQ(pages_found(server, step.old_word), Pages{});
    EXPECT_TRUE(page_holds(server, step.page, step.new_word));
  }
  // A new page in the linked folder, and the link taken away again.
  write_text(outside / "shelf" / "more.md", "# More\n\nA kookaburra laughs.\n");
  EXPECT_EQ(pages_found(server, "kookaburra"), Pages{"shelf/more"});
  stdfs::remove(server.book() / "shelf");
  EXPECT_EQ(pages_found(server, "kookaburra"), Pages{});
  EXPECT_EQ(pages_found(server, "bilby"), Pages{});
  EXPECT_EQ(pages_found(server, "platypus"), Pages{"lone"});
}

}  // namespace
}  // namespace zenip::testing
