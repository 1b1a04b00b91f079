// A person reads an embed and a board view on a page, links a markdown file from outside
// the book through "Link a file…", reveals it (the desktop switched off, so the desktop
// log tells) and unlinks it into the archive, reads an embed headed by its own title
// and one whose block is gone, in a real browser against a real
// `zenip server run`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The steps share one book on disk and build on each other: the embed reads "Install it." until
// the script edits it, and the cases after that expect "Install it twice." Reordering the script's
// steps therefore changes what the later ones see.
TEST(LiveBlocksInTheBrowser, EmbedViewLinkRevealUnlink) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  // Declared ahead of the server, since locals are destroyed in reverse order: the server goes
  // first, then the two variables, and last the folder that HOME names.
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  zenip::testing::ScopedEnv desktop_env("ZENIP_NO_DESKTOP", "1");
  WebServer server;
  auto book_folder = server.folder("book");
  // A sibling of the book folder, which is why the linked page is expected to store the relative
  // path ../elsewhere/notes.md.
  auto elsewhere = server.folder("elsewhere");
  std::filesystem::create_directories(book_folder / "tasks");
  std::filesystem::create_directories(elsewhere);
  using zenip::testing::write_text;
  write_text(book_folder / "index.md",
             "# Welcome\n\n```embed\nsrc: guide.md#setup\n```\n\n```view\nfrom: folder tasks\nlayout: board\ngroup: "
             "status\n```\n");
  // The "Later" section marks where the embed must stop. It also shows that editing through the
  // embed rewrites only the "Setup" text, as the expected file keeps "Later" unchanged.
  write_text(book_folder / "guide.md", "# Guide\n\n## Setup\n\nInstall it.\n\n## Later\n\nNot shown.\n");
  write_text(book_folder / "titled.md", "# Titled\n\n```embed\nsrc: guide.md#setup\ntitle: How to install\n```\n");
  // props.md exists but has no such block, so the embed is expected to be headed by that page's
  // title, "Book properties", and not by the title given here.
  write_text(book_folder / "gone.md", "# Gone\n\n```embed\nsrc: props.md#no-such-block\ntitle: Nothing here\n```\n");
  write_text(book_folder / "props.md", "# Book properties\n\nSome text.\n");
  // The values "open" and "done" get columns of their own ahead of the six standard ones.
  // Lower-case "done" does not fall into "✅ Done", which stays empty.
  write_text(book_folder / "tasks" / "a.md", "---\nstatus: open\n---\n# Task A\n");
  write_text(book_folder / "tasks" / "b.md", "---\nstatus: done\n---\n# Task B\n");
  write_text(elsewhere / "notes.md", "# Outside notes\n\nWritten elsewhere.\n");
  const std::string book = server.open(book_folder, "live");

  auto seen = run_browser_script("live_blocks.mjs", {server.url, book, book_folder.string(), server.home().string()});
  // The book's id is known only once the book is open, so it is spliced into the expected links
  // here.
  std::vector<StepSeen> cases = {
      {"an_embed_shows_its_section_with_a_link",
       R"({"text":"Install it.","link":"/d/)" + book + R"(/p/guide","title":"Setup"})"},
      {"a_view_shows_a_board",
       R"([{"value":"open","cards":["Task A"]},{"value":"done","cards":["Task B"]},{"value":"📝 Draft","cards":[]},)"
       R"({"value":"🔨 In progress","cards":[]},{"value":"💬 Needs feedback","cards":[]},{"value":"⛔ Blocked","cards":[]},)"
       R"({"value":"👀 In review","cards":[]},{"value":"✅ Done","cards":[]}])"},
      {"an_embed_edit_outlives_a_redraw", R"({"redrawn":true,"text":"Half written","focused":true})"},
      {"an_embed_is_edited_in_its_window",
       R"({"text":"Install it twice.","file":"# Guide\n\n## Setup\n\nInstall it twice.\n\n## Later\n\nNot shown.\n"})"},
      {"insert_embed_picks_a_block", R"({"src_at_the_end":true,"marker_names_it":true})"},
      {"link_a_file_from_outside",
       R"({"page":"---\nfile: ../elsewhere/notes.md\nparent: index.md\n---\n","label":true,"text":true})"},
      {"reveal_logs_while_the_desktop_is_off", R"("reveal …/notes.md")"},
      {"unlink_archives_the_page",
       R"({"page_left":true,"archived":1,"notice":"Unlinked …/notes.md; it stays where it is.","path":true})"},
  };
  // The text is the edited one, because these cases embed the same section of guide.md that the
  // earlier step changed.
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"an_embed_is_headed_by_its_title_" + width,
                     R"({"title":"How to install","fits":true,"text":"Install it twice."})"});
  }
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"a_gone_block_names_its_page_" + width,
                     R"({"title":"Book properties","link":"/d/)" + book + R"(/p/props",)"
                     R"("problem":"The embedded block is not on its page any more.","error":"no_block","reachable":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
