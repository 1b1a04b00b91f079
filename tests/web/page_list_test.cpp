// The page list in a real browser against a real `zenip server run`: what its rows say
// besides their titles, a favourite's sub pages, and the sections' order moved by the
// reader and kept in config.toml; a property added under a title from the values offered;
// a page renamed and archived while shown is not asked for once the page heard it went.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

void put_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(PageListInTheBrowser, RowsSayWhatTheyHoldSectionsMoveAndAPropertyIsAdded) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("list");
  put_file(book / "zenip.toml", "[page_list]\nprogress = true\n\n[[resources]]\ntitle = \"Spec\"\npath = \"spec.pdf\"\n");
  put_file(book / "spec.pdf", "%PDF-1.4\n");
  put_file(book / "index.md", "# Home\n\n- [x] one\n- [ ] two\n- [ ] three\n\n"
                              "```questions\nid: scope\nquestions:\n  - id: go\n    question: Go on?\n    options:\n"
                              "      - label: \"Yes\"\n      - label: \"No\"\n```\n");
  put_file(book / "guide" / "a.md", "# A\n\nOne.\n");
  put_file(book / "guide" / "b.md", "# B\n\nTwo.\n");
  put_file(book / "linked.md", "---\nfile: ../outside/notes.md\n---\n");
  put_file(book / "03-parent.md", "# Parent\n\nThe parent.\n");
  put_file(book / "03a-kid.md", "# Kid\n\nA sub page.\n");
  put_file(book / "task.md", "---\nStatus: 🔨 In progress\n---\n# Task\n\nA task.\n");
  put_file(book / "plain.md", "# Plain\n\nNo properties yet.\n");
  for (const char* width : {"1400", "900", "390", "late"})
    put_file(book / ("errand-" + std::string(width) + ".md"), "# Errand\n\nAn errand.\n");
  put_file(book / "board.md", "# Board\n\n```view\nfrom: folder work\nlayout: board\ngroup: Status\nlimit: 1\nshow: [Owner]\n```\n");
  put_file(book / "work" / "one.md", "---\nStatus: 🔨 In progress\nOwner: ana\n---\n# One\n");
  put_file(book / "work" / "two.md", "---\nStatus: 🔨 In progress\n---\n# Two\n");
  put_file(book / "work" / "three.md", "---\nStatus: ✅ Done\n---\n# Three\n");
  put_file(book / "work" / "four.md", "# Four\n");
  put_file(book / "lists.md", "# Lists\n\n```view\nfrom: folder work\nlayout: list\ngroup: Status\n```\n\n"
                              "```view\nfrom: folder work\nlayout: list\nhide_done: true\n```\n\n"
                              "```view\nfrom: folder work\nlayout: table\nshow: [Status, Owner]\n```\n");
  const std::string id = server.open(book, "list");
  auto seen = run_browser_script("page_list.mjs", {server.url, id, (server.home() / "config.toml").string(), book.string(),
                                                    (build_folder() / "screenshots").string()});
  const std::string rows =
      R"({"count":"2","file":true,"missing":"missing","progress":{"text":"1/3","ring":true},"kind":"\"pdf\"",)"
      R"("favorite_children":{"folded":true,"pages":["03a-kid"]},"inside":true})";
  const std::string cue = R"({"start":{"wider":true,"more":"right","faded":true},"end":{"wider":true,"more":"left","faded":true}})";
  const std::string sections =
      R"({"headings":["Questions","Favorites","Conversations","Pages","Resources"],"questions":["Go on? 1/1 · Home"],)"
      R"("conversations":["Intro length"],"inside":true})";
  expect_steps(seen, {
      {"rows_1400", rows},
      {"rows_900", rows},
      {"rows_390", rows},
      {"sections_1400", sections},
      {"sections_900", sections},
      {"sections_390", sections},
      // Moved above Pages, Resources is written where the reader sees it: before Pages.
      {"section_moved", R"({"before":["questions","favorites","conversations","pages","resources"],)"
                        R"("after":["questions","favorites","conversations","resources","pages"],)"
                        R"("written":"sections = [\"questions\", \"favorites\", \"conversations\", \"resources\", \"pages\", \"archive\"]"})"},
      {"section_back", R"({"after":["questions","favorites","conversations","pages","resources"]})"},
      // The used values, the most used first, then the other states a status offers.
      {"property_added",
       R"({"offered":["🔨 In progress","✅ Done","📝 Draft","💬 Needs feedback","⛔ Blocked","👀 In review"],)"
       R"("shown":"✅ Done","under_the_title":"Plain","file":"Status: ✅ Done"})"},
      // The columns in the status's own order, not by how often each value is used.
      {"board",
       R"({"columns":[{"title":"No Status","count":"1","cards":["Four"]},{"title":"📝 Draft","count":"0","empty":"No pages"},)"
       R"({"title":"🔨 In progress","count":"2","cards":["One"],"more":"1 more"},{"title":"💬 Needs feedback","count":"0","empty":"No pages"}],)"
       R"("tones":{"📝 Draft":"gray","🔨 In progress":"blue","✅ Done":"green"},"owner":"ana","after_more":["One","Two"],"inside":[true,true,true],)"
       R"("cue":[)" + cue + "," + cue + "," + cue + "]}"},
      {"lists",
       R"({"groups":["No Status","🔨 In progress","✅ Done","📝 Draft","💬 Needs feedback","⛔ Blocked","👀 In review"],"ticked":["work/three"],"hidden_done":["work/four","work/one","work/two"],)"
       R"("heads":["Title","Status","Owner"],"ticked_file":"Status: ✅ Done"})"},
      {"no_old_keys_asked", R"({"refused":[],"shown":"chore went to the archive"})"},
      {"older_outline_not_acted_on_1400",
       R"({"said":"errand-1400 went to the archive","refused":[],"shown":"errand-1400 went to the archive","note_inside":true})"},
      {"older_outline_not_acted_on_900",
       R"({"said":"errand-900 went to the archive","refused":[],"shown":"errand-900 went to the archive","note_inside":true})"},
      {"older_outline_not_acted_on_390",
       R"({"said":"errand-390 went to the archive","refused":[],"shown":"errand-390 went to the archive","note_inside":true})"},
      {"property_removed", R"({"file":"# Plain\n\nNo properties yet.\n"})"},
      // Heard after the change on disk, the word of the archive still tells what became
      // of the page the reader was told the book no longer has.
      {"told_of_the_archive_after_the_change",
       R"({"before":"the book has no page `errand-late`","told":1,"said":"errand-late went to the archive"})"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
