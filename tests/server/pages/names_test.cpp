// A page's title and file name, favourites and the place of a folder, on real files
// with a real server state.
#include <gtest/gtest.h>

#include "book/page_names.hpp"
#include "model/events/event.hpp"
#include "server/pages/pages.hpp"
#include "page_fixture.hpp"

namespace zenip::server::pages::testing {
namespace {

// Gives pages titles and file names, pins them and reorders folders, then reads the result back
// from the files and from the store's documents and events. The handlers are called through short
// helpers that fill in document_, so open_book has to run before them. A title can also rename a
// file, and the tests tell the cases apart by the kind of event: PageCreated for an untitled page
// that gets its name, PageRenamed for one that had a name before.
class PageNames : public PageFixture {
 protected:
  model::PageResult title(const std::string& page, const std::string& title) {
    return handle_page_title(*state_, {document_, page, title});
  }
  model::PageResult rename_file(const std::string& page, const std::string& name) {
    return handle_page_rename_file(*state_, {document_, page, name});
  }
  model::PageResult favorite(const std::string& page, bool on) {
    return handle_page_favorite(*state_, {document_, page, on});
  }
  // Returns a copy of the list, or an empty one when the store does not hold the document.
  std::vector<std::string> favorites() {
    for (const auto& document : state_->lock_store()->documents) {
      if (document.id == document_) return document.favorites;
    }
    return {};
  }
  std::vector<model::EventPayload> events() {
    std::vector<model::EventPayload> found;
    for (const auto& event : state_->lock_store()->events) found.push_back(event.payload);
    return found;
  }
  // Keeps the payloads of one kind in their order, so a test can count one kind without minding
  // the others.
  template <class Kind>
  std::vector<Kind> events_of() {
    std::vector<Kind> found;
    for (const auto& payload : events()) {
      if (const auto* kind = std::get_if<Kind>(&payload)) found.push_back(*kind);
    }
    return found;
  }
};

TEST(UntitledFileName, OnlyTheNamesPageCreationGives) {
  // Only the last part of the path counts, so a page in a folder is recognized too.
  for (const char* name : {"untitled.md", "untitled-2.md", "a/untitled-13.md"})
    EXPECT_TRUE(book::is_untitled_file_name(name)) << name;
  // After `untitled` there may be a hyphen followed by digits and nothing else, and the case must
  // match.
  for (const char* name : {"untitled-.md", "untitled-2a.md", "Untitled.md", "untitled2.md", "plan.md"})
    EXPECT_FALSE(book::is_untitled_file_name(name)) << name;
}

TEST_F(PageNames, NamingAnUntitledPageNamesItsFileAndCarriesFavouritesOver) {
  write_text(book() / "intro.md", "# Intro\n\nSee [it](untitled-3.md).\n");
  write_text(book() / "untitled-3.md", "# Untitled\n");
  open_book();
  add_thread("c1", {"untitled-3"}, 1);
  favorite("untitled-3", true);
  // The spaces around the title are trimmed before it is stored and before the file name is made
  // from it: `Release plan` becomes `release-plan`.
  const auto result = title("untitled-3", "  Release plan ");
  EXPECT_EQ(result.page, "release-plan");
  EXPECT_EQ(result.title, "Release plan");
  EXPECT_EQ(result.links, 1u);
  EXPECT_EQ(result.threads, 1u);
  EXPECT_FALSE(stdfs::exists(book() / "untitled-3.md"));
  EXPECT_EQ(read_text(book() / "release-plan.md"), "# Release plan\n");
  EXPECT_EQ(read_text(book() / "intro.md"), "# Intro\n\nSee [it](release-plan.md).\n");
  // The first real name counts as the creation of the page, so the event is PageCreated with the
  // new key and path, and no PageRenamed is sent.
  const auto created = events_of<model::PageCreated>();
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].page, "release-plan");
  EXPECT_EQ(created[0].path, book() / "release-plan.md");
  EXPECT_TRUE(events_of<model::PageRenamed>().empty());
  EXPECT_EQ(favorites(), std::vector<std::string>{"release-plan"}) << "favourites follow the new key";
}

TEST_F(PageNames, ATakenSlugGetsANumberAndUntitledKeepsItsName) {
  write_text(book() / "release-plan.md", "# Release plan\n");
  write_text(book() / "untitled.md", "# Untitled\n");
  write_text(book() / "untitled-2.md", "# Untitled\n");
  open_book();
  // `release-plan.md` belongs to another page, so this one gets the next free number.
  EXPECT_EQ(title("untitled-2", "Release plan").page, "release-plan-2");
  // The title is the one the page has already, so nothing is committed and the count stays at the
  // one event from before.
  const auto same = title("untitled", "Untitled");
  EXPECT_EQ(same.page, "untitled");
  EXPECT_EQ(events_of<model::PageCreated>().size(), 1u);
  EXPECT_TRUE(events_of<model::PageRenamed>().empty()) << "no event for a title that stayed";
  // The small letter makes this a new title, so the heading changes and an event is sent. The name
  // made from it is `untitled`, the page's own file, which must not count as taken, or the page
  // would end up with a number.
  EXPECT_EQ(title("untitled", "untitled").page, "untitled") << "the slug is its own name";
  EXPECT_EQ(events_of<model::PageCreated>().size(), 2u);
  EXPECT_EQ(read_text(book() / "untitled.md"), "# untitled\n");
}

TEST_F(PageNames, APlainRetitleKeepsTheFileAndSaysPageRenamed) {
  write_text(book() / "notes.md", "---\ntitle: Notes\n---\n# Notes\n\nText.\n");
  // This page shows a file outside the book, so its own file has no heading to change.
  write_text(book() / "linked.md", "---\nfile: ../outside.md\n---\n");
  write_text(dir_ / "outside.md", "# Outside\n");
  open_book();
  const auto result = title("notes", "Field notes");
  EXPECT_EQ(result.page, "notes");
  // The title stands in two places here, and both must change, or the page would show two
  // different names.
  EXPECT_EQ(read_text(book() / "notes.md"), "---\ntitle: Field notes\n---\n# Field notes\n\nText.\n");
  const auto renamed = events_of<model::PageRenamed>();
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].from, "Notes");
  EXPECT_EQ(renamed[0].to, "Field notes");
  // `previous` holds an old page key; here the key stayed and only the title changed.
  EXPECT_FALSE(renamed[0].previous);
  title("linked", "Outside story");
  // For a linked page the title is written to the front matter of the page in the book.
  EXPECT_EQ(read_text(book() / "linked.md"), "---\nfile: ../outside.md\ntitle: Outside story\n---\n");
  EXPECT_EQ(read_text(dir_ / "outside.md"), "# Outside\n") << "the outside file keeps its heading";
  // Nothing is left of this title after trimming.
  expect_error([&] { title("notes", " \t "); }, "a page needs a title");
  expect_error([&] { title("nope", "X"); }, "the book has no page `nope`");
}

TEST_F(PageNames, RenamingAFileTakesTheNameAndTheLinksAndFavouritesFollow) {
  // All four spellings must give `plan.md`: spaces are trimmed and the ending `.md` is taken off
  // as often as it occurs.
  for (const std::string name : {"plan", "plan.md", " plan.md ", "plan.md.md"}) {
    write_text(book() / "draft.md", "# Draft\n");
    write_text(book() / "intro.md", "[d](draft.md)\n");
    open_book();
    favorite("draft", true);
    const auto result = rename_file("draft", name);
    EXPECT_EQ(result.page, "plan") << name;
    EXPECT_EQ(result.links, 1u) << name;
    EXPECT_TRUE(stdfs::exists(book() / "plan.md")) << name;
    EXPECT_EQ(read_text(book() / "intro.md"), "[d](plan.md)\n");
    EXPECT_EQ(favorites(), std::vector<std::string>{"plan"}) << name;
    const auto renamed = events_of<model::PageRenamed>();
    EXPECT_EQ(renamed.back().previous, "draft");
    // Unpins the page and removes its file, so the next round starts with an empty list and a free
    // name; a rename to an existing file is refused.
    favorite("plan", false);
    stdfs::remove(book() / "plan.md");
  }
}

TEST_F(PageNames, RenameFileRefusals) {
  write_text(book() / "plan.md", "# Plan\n");
  write_text(book() / "other.md", "# Other\n");
  open_book();
  // A leading dot and a slash are refused, and so are names with nothing left once spaces and
  // ending are removed. The message repeats the name as it was given, untrimmed.
  for (const std::string name : {".hidden", "a/b", ".md", "  "})
    expect_error([&] { rename_file("plan", name); }, "`" + name + "` is no file name");
  // A taken name is refused here, while a title whose file name is taken gets a number: this name
  // was asked for exactly.
  expect_error([&] { rename_file("plan", "other"); }, (book() / "other.md").string() + " exists already");
  // A page's own name is accepted and changes nothing.
  const auto same = rename_file("plan", "plan.md");
  EXPECT_EQ(same.page, "plan");
  // `.MD` is not taken off as an ending, so it stays part of the page key.
  EXPECT_EQ(rename_file("plan", "Plan.MD").page, "Plan.MD") << "the extension test is exact";
  // Only the last call renamed a file; the refusals and the unchanged name sent no event.
  EXPECT_TRUE(events_of<model::PageRenamed>().size() == 1u);
}

TEST_F(PageNames, FavouritesPinUnpinAndTakeAnOrder) {
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "# B\n");
  write_text(book() / "c.md", "# C\n");
  open_book();
  for (const char* page : {"a", "b", "c"}) favorite(page, true);
  const auto before = events().size();
  favorite("a", true);
  EXPECT_EQ(events().size(), before) << "pinning a pinned page commits nothing";
  // The pages named come first in the order given, and `b`, which is not named, keeps its place
  // behind them.
  EXPECT_EQ(handle_favorites_order(*state_, {document_, {"c", "a"}}), (std::vector<std::string>{"c", "a", "b"}));
  // Three from pinning and one from the new order.
  EXPECT_EQ(events_of<model::DocumentChanged>().size(), 4u);
  EXPECT_EQ(handle_favorites_order(*state_, {document_, {}}), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(events_of<model::DocumentChanged>().size(), 4u) << "an order that changes nothing commits nothing";
  favorite("c", false);
  EXPECT_EQ(favorites(), (std::vector<std::string>{"a", "b"}));
  // This method takes a document id only, so even the path of an open book is unknown to it.
  expect_error([&] { handle_favorites_order(*state_, {book().string(), {}}); },
               "unknown document `" + book().string() + "`");
  expect_error([&] { favorite("nope", true); }, "the book has no page `nope`");
}

TEST(OrderedFavorites, NamedFirstThenTheRestNoneLostNoneAdded) {
  using List = std::vector<std::string>;
  EXPECT_EQ(ordered_favorites({"a", "b", "c"}, {"c", "a"}), (List{"c", "a", "b"}));
  // `x` is not a favourite and is ignored, and the second `c` adds nothing.
  EXPECT_EQ(ordered_favorites({"a", "b", "c"}, {"x", "c", "c"}), (List{"c", "a", "b"}));
  // A page that the stored list holds twice comes out once.
  EXPECT_EQ(ordered_favorites({"a", "b", "a"}, {"b"}), (List{"b", "a"}));
  EXPECT_EQ(ordered_favorites({}, {"a"}), (List{}));
}

TEST_F(PageNames, SectionMoveRenumbersTheItemsOfItsParent) {
  write_text(book() / "intro.md", "---\norder: 1\n---\n# Intro\n");
  write_text(book() / "notes.md", "---\norder: 2\n---\n# Notes\n");
  write_text(book() / "spec" / "a.md", "# A\n");
  write_text(book() / "zenip.toml", "title = \"Book\"\n");
  open_book();
  // The folder goes before the page `intro`, so the order is spec, intro, notes with 1, 2, 3. The
  // book file had no entry for the folder and gets one.
  auto moved = handle_section_move(*state_, {document_, "spec", "intro", std::nullopt});
  EXPECT_EQ(moved.page, "spec");
  EXPECT_EQ(read_text(book() / "zenip.toml"), "title = \"Book\"\n\n[[sections]]\nid = \"spec\"\norder = 1\n");
  EXPECT_EQ(read_text(book() / "intro.md"), "---\norder: 2\n---\n# Intro\n");
  EXPECT_EQ(read_text(book() / "notes.md"), "---\norder: 3\n---\n# Notes\n");
  // With nothing named to stand before, the folder goes to the end: intro 1, notes 2, spec 3.
  handle_section_move(*state_, {document_, "spec", std::nullopt, std::nullopt});
  EXPECT_EQ(read_text(book() / "zenip.toml"), "title = \"Book\"\n\n[[sections]]\nid = \"spec\"\norder = 3\n");
  EXPECT_EQ(read_text(book() / "intro.md"), "---\norder: 1\n---\n# Intro\n");
  expect_error([&] { handle_section_move(*state_, {document_, "nope", std::nullopt, std::nullopt}); },
               "the book has no folder nope");
}

}  // namespace
}  // namespace zenip::server::pages::testing
