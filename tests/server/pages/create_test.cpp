// Making pages: "+", its undo, templates, sub pages and their undo, and browsing for
// files to link, on real files with a real server state.
#include <gtest/gtest.h>

#include <thread>

#include "core/trash.hpp"
#include "model/events/event.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/undo_tables.hpp"
#include "page_fixture.hpp"

namespace zenip::server::pages::testing {
namespace {

using CreatePages = PageFixture;

// With neither parent nor folder, the page goes to the top of the book. It keeps no state of its
// own, so threads can call it at once.
model::PageResult create(ServerState& state, const std::string& document, std::optional<std::string> parent = {},
                         std::optional<std::string> folder = {}) {
  return handle_page_create(state, model::PageCreateParams{document, std::move(parent), std::move(folder)});
}

// The first free name is taken: the bare one, then -2, then -3. The title stays Untitled for all
// three, so only the key tells the pages apart.
TEST_F(CreatePages, ThreeCreationsGiveUntitledTwoAndThree) {
  write_text(book() / "readme.md", "# Read me\n");
  const auto d = open_book();
  std::vector<std::string> keys;
  for (int n = 0; n < 3; ++n) {
    auto result = create(*state_, d);
    EXPECT_EQ(result.title, "Untitled");
    EXPECT_EQ(result.links + result.threads + result.sub_pages, 0u);
    keys.push_back(result.page);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"untitled", "untitled-2", "untitled-3"}));
  EXPECT_EQ(read_text(book() / "untitled.md"), "# Untitled\n");
}

// The new page goes into its parent's folder and takes the highest order among the sub pages plus
// one: 2 and 7 give 8. The parent is written relative to that folder, as model.md.
TEST_F(CreatePages, UnderAParentAfterItsSubPages) {
  write_text(book() / "spec" / "model.md", "# Model\n");
  write_text(book() / "spec" / "a.md", "---\nparent: model.md\norder: 2\n---\n# A\n");
  write_text(book() / "spec" / "b.md", "---\nparent: model.md\norder: 7\n---\n# B\n");
  const auto d = open_book();
  // A folder given beside the parent is not looked at.
  const auto result = create(*state_, d, "spec/model", "elsewhere");
  EXPECT_EQ(result.page, "spec/untitled");
  EXPECT_EQ(read_text(book() / "spec" / "untitled.md"), "---\norder: 8\nparent: model.md\n---\n\n# Untitled\n");
  expect_error([&] { create(*state_, d, "spec/nope"); }, "the book has no page `spec/nope`");
}

TEST_F(CreatePages, AtTheTopOfAFolderTheKeepFileGoes) {
  write_text(book() / ".gitkeep", "");
  write_text(book() / "intro.md", "# Intro\n");
  write_text(book() / "q4" / ".gitkeep", "");
  const auto d = open_book();
  // Slashes around the folder's name are dropped, and the error further down shows the name
  // without them too.
  EXPECT_EQ(create(*state_, d, std::nullopt, "/q4/").page, "q4/untitled");
  EXPECT_FALSE(stdfs::exists(book() / "q4" / ".gitkeep"));
  // Checked before the next creation, which is at the top: until then just the folder that got a
  // page has lost its .gitkeep.
  EXPECT_TRUE(stdfs::exists(book() / ".gitkeep"));
  EXPECT_EQ(create(*state_, d, std::nullopt, "").page, "untitled");
  expect_error([&] { create(*state_, d, std::nullopt, "/nope/"); }, "the book has no folder `nope`");
}

// Eight threads pick a name at the same moment. If looking for a free name and making the file
// were not one step, two of them could get the same one.
TEST_F(CreatePages, CreationsAtOnceNeverShareAFile) {
  write_text(book() / "intro.md", "# Intro\n");
  const auto d = open_book();
  // Sized up front, so each thread writes to an element of its own and the vector does not move
  // meanwhile.
  std::vector<std::string> keys(8);
  std::vector<std::thread> threads;
  for (std::size_t n = 0; n < keys.size(); ++n)
    threads.emplace_back([&, n] { keys[n] = create(*state_, d).page; });
  for (auto& thread : threads) thread.join();
  // std::unique finds only neighbours that are equal, so the keys must be sorted first.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
  std::size_t files = 0;
  // Adds 1 for each file whose name starts with untitled. With 8 keys there must be 8 files, which
  // shows that no creation wrote over another.
  for (const auto& entry : stdfs::directory_iterator(book())) files += entry.path().stem().string().starts_with("untitled");
  EXPECT_EQ(files, keys.size());
}

// The undo of a creation moves the file to the trash rather than erasing it, and its token goes to
// the same undelete that archived pages use.
TEST_F(CreatePages, UndoTrashesTheUntouchedPageAndUndeleteBringsItBack) {
  write_text(book() / "intro.md", "# Intro\n\nText.\n");
  const auto d = open_book();
  const auto made = create(*state_, d);
  const auto undone = handle_page_create_undo(*state_, {d, made.page});
  EXPECT_TRUE(undone.deleted);
  ASSERT_TRUE(undone.undo);
  // The token starts with the document's id, which is how a token can do without a document beside
  // it.
  EXPECT_TRUE(undone.undo->starts_with(d + "-"));
  EXPECT_FALSE(stdfs::exists(book() / "untitled.md"));
  EXPECT_EQ(read_text(trash() / "files" / "untitled.md"), "# Untitled\n");
  EXPECT_TRUE(read_text(trash() / "info" / "untitled.md.trashinfo").starts_with("[Trash Info]\nPath="));
  const auto back = handle_page_undelete(*state_, {*undone.undo});
  // No page is named here, unlike after the undelete of an archived page, so a caller cannot rely
  // on the key.
  EXPECT_EQ(back.page, "");
  EXPECT_EQ(back.threads, 0u);
  EXPECT_EQ(read_text(book() / "untitled.md"), "# Untitled\n");
  // The trash record goes together with the file, or the trash would list something it no longer
  // holds.
  EXPECT_FALSE(stdfs::exists(trash() / "info" / "untitled.md.trashinfo"));
}

// The undo compares the page with what it was made with, so that nobody's text is lost. A new
// title and an added paragraph are refused with different messages, and both files stay.
TEST_F(CreatePages, UndoRefusesAPageThatChanged) {
  write_text(book() / "intro.md", "# Intro\n");
  const auto d = open_book();
  create(*state_, d);
  create(*state_, d);
  write_text(book() / "untitled.md", "# Plan\n");
  expect_error([&] { handle_page_create_undo(*state_, {d, "untitled"}); }, "the page has a title of its own now");
  write_text(book() / "untitled-2.md", "# Untitled\n\nA paragraph.\n");
  expect_error([&] { handle_page_create_undo(*state_, {d, "untitled-2"}); },
               "the page holds more than it was made with");
  EXPECT_TRUE(stdfs::exists(book() / "untitled.md"));
  EXPECT_TRUE(stdfs::exists(book() / "untitled-2.md"));
  expect_error([&] { handle_page_create_undo(*state_, {d, "nope"}); }, "the book has no page `nope`");
}

// A template name is looked up inside the templates folder and must not lead out of it, whether by
// dots, by an absolute path or by a symlink that points elsewhere.
TEST_F(CreatePages, TemplatesComeOnlyFromTheTemplatesFolder) {
  write_text(book() / "sprint.md", "---\norder: 3\n---\n# Sprint 3\n\nNotes.\n");
  write_text(book() / "templates" / "meeting.md", "---\nStatus: Open\ntitle: T\n---\nAgenda {{title}}\n");
  write_text(dir_ / "notes.md", "# Secret\n");
  // The link itself lies in the templates folder and its target does not, so checking the name
  // alone would let it through.
  stdfs::create_symlink(dir_ / "notes.md", book() / "templates" / "outside.md");
  const auto d = open_book();
  for (std::string name : {"../notes", "/etc/passwd", "outside", "../../notes.md", "missing"}) {
    try {
      handle_page_template(*state_, {d, "sprint", name});
      // Records the failure without throwing, so the handler below is not entered and the other
      // names are still tried.
      ADD_FAILURE() << name;
    } catch (const Error& error) {
      EXPECT_EQ(error.chain().front(), "the book has no template `" + name + "`");
    }
  }
  // The five refusals must leave the page as it was, to the byte.
  EXPECT_EQ(read_text(book() / "sprint.md"), "---\norder: 3\n---\n# Sprint 3\n\nNotes.\n");
  // The .md ending is optional in a name, and even a doubled one still finds meeting.md.
  const auto result = handle_page_template(*state_, {d, "sprint", "meeting.md.md"});
  EXPECT_EQ(result.title, "Sprint 3");
  const std::string text = read_text(book() / "sprint.md");
  // The front matter is merged: Status comes from the template and the page keeps its own order,
  // but the template's title is left out. In the body, {{title}} becomes the page's title, Sprint
  // 3, and the text is added after what the page already held.
  EXPECT_NE(text.find("Status: Open"), std::string::npos) << text;
  EXPECT_NE(text.find("order: 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("title: T"), std::string::npos) << text;
  EXPECT_NE(text.find("Agenda Sprint 3"), std::string::npos) << text;
  EXPECT_LT(text.find("Notes."), text.find("Agenda")) << text;
  EXPECT_NE(text.find("Notes."), std::string::npos) << text;
}

TEST_F(CreatePages, SubPageOfSelectedWordsAndItsUndo) {
  write_text(book() / "spec" / "model.md", "# Model\n\n## Gestures\n\nThe gesture model.\n");
  const auto d = open_book();
  // After the document and the parent come the title, the quoted words, the heading they stand
  // under, a template and the content. The heading becomes the anchor of the link back,
  // model.md#gestures.
  const auto made = handle_page_subpage(
      *state_, {d, "spec/model", "Gesture model", "Gesture model", "gestures", std::nullopt, std::nullopt});
  EXPECT_EQ(made.page, "spec/gesture-model");
  EXPECT_EQ(made.title, "Gesture model");
  EXPECT_EQ(made.link, "gesture-model.md");
  EXPECT_EQ(read_text(book() / "spec" / "gesture-model.md"),
            "---\nparent: model.md\n---\n\n# Gesture model\n\n> Gesture model\n>\n> [Model](model.md#gestures)\n");
  {
    // Held in a named variable because created points into its events, which must stay in place
    // while they are read.
    auto store = state_->lock_store();
    // back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(store->events.empty());
    const auto* created = std::get_if<model::PageCreated>(&store->events.back().payload);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->page, "spec/gesture-model");
  }
  // The test puts the link into the parent itself, with the address the handler returned. The undo
  // then has one link to turn back into its plain words.
  write_text(book() / "spec" / "model.md", "# Model\n\n## Gestures\n\nThe [Gesture model](gesture-model.md).\n");
  const auto undone = handle_page_subpage_undo(*state_, {d, "spec/model", "spec/gesture-model"});
  EXPECT_EQ(undone.page, "spec/model");
  EXPECT_EQ(undone.links, 1u);
  // This undo gives no token, so it cannot itself be undone through undelete.
  EXPECT_FALSE(undone.undo);
  EXPECT_EQ(read_text(book() / "spec" / "model.md"), "# Model\n\n## Gestures\n\nThe Gesture model.\n");
  EXPECT_FALSE(stdfs::exists(book() / "spec" / "gesture-model.md"));
}

// The undo trashes a file, so it first checks that the page really names this parent. b has no
// parent line and stays.
TEST_F(CreatePages, SubPageUndoRefusesAPageThatIsNoSubPageOfTheParent) {
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "# B\n\nOwn text.\n");
  const auto d = open_book();
  expect_error([&] { handle_page_subpage_undo(*state_, {d, "a", "b"}); }, "`b` is no sub page of `a`");
  EXPECT_TRUE(stdfs::exists(book() / "b.md"));
  expect_error([&] { handle_page_subpage_undo(*state_, {d, "a", "nope"}); }, "the book has no page `nope`");
}

// A blank title falls back to Untitled. The quoted words are escaped so that they read as text:
// a_b gets a backslash, and so does the # that would start a heading. An empty heading gives a
// link back without an anchor.
TEST_F(CreatePages, SubPagesWithBlankTitlesContentAndTemplates) {
  write_text(book() / "p.md", "# P\n");
  write_text(book() / "templates" / "card.md", "Card of {{title}}\n");
  const auto d = open_book();
  EXPECT_EQ(handle_page_subpage(*state_, {d, "p", "  ", "a_b\n\n#c", "", std::nullopt, std::nullopt}).page,
            "untitled");
  EXPECT_EQ(read_text(book() / "untitled.md"),
            "---\nparent: p.md\n---\n\n# Untitled\n\n> a\\_b\n>\n> \\#c\n>\n> [P](p.md)\n");
  EXPECT_EQ(handle_page_subpage(*state_, {d, "p", "", "", std::nullopt, std::nullopt, "  \n"}).page, "untitled-2");
  // Content given by the caller takes the place of the quote, and the template's text is added as
  // well, with the new page's title filled in.
  const auto with_content = handle_page_subpage(*state_, {d, "p", "Notes", "q", std::nullopt, "card", "Body text\n\n"});
  EXPECT_EQ(with_content.page, "notes");
  const std::string text = read_text(book() / "notes.md");
  EXPECT_NE(text.find("# Notes\n\nBody text\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Card of Notes"), std::string::npos) << text;
  EXPECT_EQ(text.find("> q"), std::string::npos) << text;
  expect_error([&] { handle_page_subpage(*state_, {d, "p", "X", "q", std::nullopt, "../card", std::nullopt}); },
               "the book has no template `../card`");
  // The template is checked before anything is written, so the refusal leaves no half-made page
  // behind.
  EXPECT_FALSE(stdfs::exists(book() / "x.md"));
}

// The list is meant for picking files to link. Folders come first, then Markdown files sorted
// without regard to case, and each entry tells whether it is linked or in the book already.
TEST_F(CreatePages, BrowsingListsFoldersThenMarkdownFiles) {
  stdfs::create_directories(dir_ / ".git");
  write_text(book() / "in.md", "# In\n");
  write_text(book() / "linked.md", "---\nfile: ../docs/b.md\n---\n");
  // Of these, the hidden file, the picture and README.MD are left out: the ending is matched in
  // lower case, and .markdown counts as well as .md.
  for (auto name : {"b.md", "A.md", ".hidden.md", "image.png", "README.MD", "guide.markdown"})
    write_text(dir_ / "docs" / name, "x");
  // notes is listed, while node_modules and build are skipped by name.
  for (auto name : {"notes", "node_modules", "build"}) stdfs::create_directories(dir_ / "docs" / name);
  const auto d = open_book();
  // The path is tidied before use, so docs/notes/.. is reported as docs, and its parent follows
  // from that.
  auto listed = handle_page_browse(*state_, {d, (dir_ / "docs" / "notes" / "..").string()});
  EXPECT_EQ(listed.dir, (dir_ / "docs").string());
  EXPECT_EQ(listed.parent, dir_.path().string());
  std::vector<std::string> names;
  for (const auto& entry : listed.entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"notes", "A.md", "b.md", "guide.markdown"}));
  // Entry 2 is b.md, which linked.md names through its file line, relative to the book. Entry 1 is
  // A.md, which lies outside the book.
  EXPECT_TRUE(listed.entries[2].linked);
  EXPECT_FALSE(listed.entries[1].in_book);
  // Without a folder the listing starts at the one that holds the book and .git, not in the book.
  EXPECT_EQ(handle_page_browse(*state_, {d, std::nullopt}).dir, dir_.path().string());
  auto book_listing = handle_page_browse(*state_, {d, book().string()});
  for (const auto& entry : book_listing.entries) EXPECT_TRUE(entry.in_book) << entry.name;
  expect_error([&] { handle_page_browse(*state_, {d, "docs"}); },
               "docs is relative. The server needs an absolute path; the zenip CLI resolves relative paths against "
               "the directory it runs in");
  expect_error([&] { handle_page_browse(*state_, {d, (dir_ / "nope" / ".").string()}); },
               (dir_ / "nope").string() + " is no folder");
  // The root has nothing above it, so its parent is left empty and browsing upward ends there.
  EXPECT_FALSE(handle_page_browse(*state_, {d, "/"}).parent);
}

}  // namespace
}  // namespace zenip::server::pages::testing
