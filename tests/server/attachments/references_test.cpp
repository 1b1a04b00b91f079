// References of messages on the fixture book: places made from `refs`, their numbers,
// the checks of places in pages, messages and files, and the links of a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "server/attachments/attachments.hpp"
#include "server/conversations/message_references.hpp"
#include "state_home.hpp"

namespace zenip::server::testing {
namespace {

using model::AnchorBlock;
using model::Region;

// Takes the same JSON shape as a request's `refs`, so the cases below cover the reading of the
// records as well as the work done on them. Text that does not parse throws before any place is
// made.
std::vector<model::RefInput> refs_of(const std::string& json_text) {
  return record::from_value<std::vector<model::RefInput>>(json::parse(json_text));
}

// Keeps the order and the repeats, since a repeated number is how several references show that
// they belong to one selection.
std::vector<std::uint32_t> numbers_of(const std::vector<model::Reference>& references) {
  std::vector<std::uint32_t> numbers;
  for (const auto& reference : references) numbers.push_back(reference.n);
  return numbers;
}

// A place with neither a diagram nor a marked picture. The anchor comes first in `anchor_place`
// and the page second, the other way round from this helper.
MessagePlace block_place(std::string page, AnchorBlock anchor) {
  return anchor_place(std::move(anchor), std::move(page), std::nullopt, std::nullopt);
}

// An anchor on the whole block: no regions, no time and no checksum until the caller sets them.
AnchorBlock block_anchor(std::string key) {
  AnchorBlock anchor;
  anchor.block = std::move(key);
  return anchor;
}

// Each test gets its own home and its own copy of the book, so a test may write into the book or
// commit to the store without touching another one.
class References : public ::testing::Test {
 protected:
  StateHome home;
  // Has to stay below `home`: members are built in the order they are declared, and opening the
  // book needs the home's folders and its store.
  model::Document book = home.open_fixture_book();

  // Runs the places against the fixture book, as an agent unless told otherwise. Errors pass
  // through to the caller, and `refusal` relies on that.
  std::vector<model::Reference> resolve(const std::vector<MessagePlace>& places, bool agent = true) {
    return resolve_message_reference(*home.state, book, agent, places);
  }
  // Gives "(no error)" for a place that is accepted, so a check that stops refusing shows up as a
  // plain mismatch of messages.
  std::string refusal(const MessagePlace& place) {
    return error_of([&] { resolve({place}); });
  }
};

// Goes through both steps, from `refs` to places and from places to references, because the final
// numbers depend on the grouping the first step makes and on the marks the second one splits.
TEST_F(References, SelectionsAndGivenNumbersShareOneNumber) {
  struct Case {
    std::string refs;
    std::vector<std::uint32_t> numbers;
  };
  // Numbers are dealt out from 1 in order of appearance. In the first case three anchors of one
  // entry share 1, and the next entry gets 2 although it names `welcome` again. In the second the
  // given numbers 5, 5, 2 become 1, 1, 2: they only say what belongs together, and 2 is not sorted
  // ahead of 5. In the third an entry without a number starts a group of its own. In the last one,
  // three marks on a picture take 1, 2 and 3, so the entry after them gets 4.
  const std::vector<Case> cases = {
      {R"([{"page":"index","anchors":[{"type":"block","block":"welcome"},{"type":"block","block":"welcome/1"},
           {"type":"block","block":"welcome/4"}]},{"page":"index","anchor":{"type":"block","block":"welcome"}}])",
       {1, 1, 1, 2}},
      {R"([{"n":5,"page":"index","anchor":{"type":"block","block":"welcome"}},
           {"n":5,"page":"index","anchor":{"type":"block","block":"welcome/1"}},
           {"n":2,"page":"index","anchor":{"type":"block","block":"welcome/4"}}])",
       {1, 1, 2}},
      {R"([{"n":7,"page":"index","anchor":{"type":"block","block":"welcome"}},
           {"n":7,"page":"index","anchor":{"type":"block","block":"welcome/1"}},
           {"page":"index","anchor":{"type":"block","block":"welcome/4"}}])",
       {1, 1, 2}},
      {R"([{"page":"index","anchor":{"type":"block","block":"welcome/2","regions":[{"x":0.1,"y":0.1},
           {"x":0.2,"y":0.2,"w":0.1,"h":0.1},{"x":1.0,"y":1.0}]}},
           {"page":"index","anchor":{"type":"block","block":"welcome"}}])",
       {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refs);
    EXPECT_EQ(numbers_of(resolve(resolve_reference_blocks(refs_of(c.refs)))), c.numbers);
  }
}

// One place with three marks goes in and three references come out, in the order of the marks.
// Each holds a single region but repeats the page, the position and the checksum, so it can stand
// without the others.
TEST_F(References, MarksBecomeOneReferenceEachWithThePicturesChecksum) {
  AnchorBlock anchor = block_anchor("welcome/2");
  // The edges of what is allowed. The second mark ends at 0.5 + 0.5000000005, a hair past 1, and
  // still passes, so rounding in the sender does not cost a mark. The third is a point exactly on
  // the corner at 1,1.
  anchor.regions = {Region{0.1, 0.1, {}, {}}, Region{0.5, 0.5, 0.5000000005, 0.2}, Region{1.0, 1.0, {}, {}}};
  auto references = resolve({block_place("index", anchor)});
  // An assertion, not an expectation: the loop indexes three references and would read past the
  // end of a shorter list.
  ASSERT_EQ(references.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& made = std::get<AnchorBlock>(references[i].anchor);
    // The region comes back exactly as it was given; the width that overshoots is not trimmed to
    // fit.
    EXPECT_EQ(made.regions, std::vector<Region>{anchor.regions[i]});
    EXPECT_EQ(made.checksum, "bf90d5a13b61a2ac");
    EXPECT_EQ(references[i].page, "index");
    ASSERT_TRUE(references[i].position);
    EXPECT_EQ(references[i].position->block, "welcome/2");
  }
}

// Only `resolve_reference_blocks` runs here, without a state or a book, so these refusals rest on
// the entries alone.
TEST_F(References, SelectionEntriesAreCheckedBeforeAnyPlace) {
  struct Case {
    std::string refs;
    std::string message;
  };
  // A page of blanks counts as no page. An empty `anchors` list is an error and not a reference to
  // the whole page. One anchor of another type refuses the entire selection, even after a valid
  // block.
  const std::vector<Case> cases = {
      {R"([{"page":"  ","anchors":[{"type":"block","block":"welcome"}]}])", "a reference names no page"},
      {R"([{"page":"index","anchors":[]}])", "the reference to `index` names no block"},
      {R"([{"page":"index","anchors":[{"type":"block","block":"welcome"},{"type":"node","key":"A"}]}])",
       "a selection points at blocks of a page, not at Node { key: \"A\" }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refs);
    EXPECT_EQ(error_of([&] { resolve_reference_blocks(refs_of(c.refs)); }), c.message);
  }
}

// A file wins over a page. The first entry gives both, and its page and diagram are dropped while
// root, branch and excerpt stay. The second has no file, so its branch and excerpt are dropped, as
// they only have a meaning for a file.
TEST_F(References, APlaceKeepsEitherItsFileOrItsPage) {
  auto places = resolve_reference_blocks(refs_of(
      R"([{"page":"index","diagram":"d.mmd","file":"/tmp/a.txt","root":"/tmp","branch":"main","excerpt":true},
          {"page":"index","diagram":"d.mmd","branch":"main","excerpt":true}])"));
  // Guards the two indexed reads below; each entry must give exactly one place.
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].file, std::filesystem::path("/tmp/a.txt"));
  EXPECT_EQ(places[0].root, std::filesystem::path("/tmp"));
  EXPECT_EQ(places[0].branch, "main");
  EXPECT_TRUE(places[0].excerpt);
  EXPECT_EQ(places[0].page, std::nullopt);
  EXPECT_EQ(places[0].diagram, std::nullopt);
  EXPECT_EQ(places[1].page, "index");
  EXPECT_EQ(places[1].diagram, "d.mmd");
  EXPECT_EQ(places[1].branch, std::nullopt);
  EXPECT_FALSE(places[1].excerpt);
}

// Each message is compared in full, so where a place has more than one fault the test also fixes
// which check comes first.
TEST_F(References, PlacesInPagesAreRefusedInTheirOrder) {
  // Aims at `welcome/3`, the recording of the fixture page, unless a case names another block.
  // Without an end the span is a single moment.
  auto timed = [](double start, std::optional<double> end, std::string key = "welcome/3") {
    AnchorBlock anchor = block_anchor(std::move(key));
    anchor.time = model::TimeSpan{start, end};
    return anchor;
  };
  // Aims at `welcome/2`, the picture of the fixture page. A region without width and height is a
  // point.
  auto marked = [](Region region, std::string key = "welcome/2") {
    AnchorBlock anchor = block_anchor(std::move(key));
    anchor.regions = {region};
    return anchor;
  };
  struct Case {
    MessagePlace place;
    std::string message;
  };
  // The first place has two faults, an archived page and an unknown attachment, and the archive is
  // reported. A stretch must end after it starts, so 65 to 65 is refused like 72 to 65. Times are
  // printed as minutes and seconds, with hours once they are needed: 3725 s is 1:02:05, and a
  // start of -3 shows as 0:00. For marks, 1.0 plus a width of 0.1 leaves the picture, and a height
  // without a width is refused with the same message.
  const std::vector<Case> cases = {
      {anchor_place(block_anchor("x"), "archive/old", std::nullopt, "a9"), "the page is archived and takes no comments"},
      {anchor_place(block_anchor("welcome"), "index", std::nullopt, "a9"), "unknown attachment `a9`, upload it first"},
      {block_place("index", timed(72, 65)), "the time 1:12-1:05 is no moment or stretch of the recording"},
      {block_place("index", timed(65, 65)), "the time 1:05-1:05 is no moment or stretch of the recording"},
      {block_place("index", timed(3725, 3700)), "the time 1:02:05-1:01:40 is no moment or stretch of the recording"},
      {block_place("index", timed(-3, std::nullopt)), "the time 0:00 is no moment or stretch of the recording"},
      {anchor_place(timed(5, std::nullopt), std::nullopt, std::nullopt, std::nullopt),
       "a time needs the page of the recording, pass --page"},
      {block_place("index", timed(5, std::nullopt, "welcome/1")),
       "block `welcome/1` is no audio or video. A time goes on a recording on a line of its own, "
       "`![](audio/probe.mp3)`"},
      {block_place("index", timed(5, std::nullopt, "welcome/9")),
       "page `index` has no block `welcome/9`. `zenip page show d1 index` lists them"},
      {block_place("nowhere", timed(5, std::nullopt)), "d1 has no page `nowhere`"},
      {block_place("../../../../etc/passwd", marked(Region{0.5, 0.5, std::nullopt, std::nullopt})),
       "d1 has no page `../../../../etc/passwd`"},
      {block_place("index", marked(Region{1.0, 0.0, 0.1, 0.1})),
       "the mark at 1,0 reaches outside the picture: every number is a share from 0 to 1"},
      {block_place("index", marked(Region{0.5, 0.25, std::nullopt, 0.1})),
       "the mark at 0.5,0.25 reaches outside the picture: every number is a share from 0 to 1"},
      {block_place("index", marked(Region{1.2, 0.5, std::nullopt, std::nullopt})),
       "the mark at 1.2,0.5 reaches outside the picture: every number is a share from 0 to 1"},
      {anchor_place(marked(Region{0.5, 0.5, std::nullopt, std::nullopt}), std::nullopt, std::nullopt, std::nullopt),
       "marks need the page of the picture, pass --page"},
      {block_place("index", marked(Region{0.5, 0.5, std::nullopt, std::nullopt}, "welcome/1")),
       "block `welcome/1` is no picture. Marks go on a picture on a line of its own, `![](images/shot.png)`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(refusal(c.place), c.message);
  }
  // Only the prefix "archive/" marks an archived page.
  EXPECT_EQ(resolve({block_place("archived/x", block_anchor("welcome"))}).size(), 1u);
  // A moment on the recording passes.
  EXPECT_EQ(resolve({block_place("index", timed(5, std::nullopt))}).size(), 1u);
}

// The format of the document passed in decides, not the one in the store: the changed copy is
// never committed. Page, block and mark would all be fine in a book, so the format is the only
// cause of the refusal.
TEST_F(References, MarksOnADiagramDocumentAreRefused) {
  model::Document diagram = book;
  diagram.id = "d2";
  diagram.format = "mermaid";
  AnchorBlock anchor = block_anchor("welcome/2");
  anchor.regions = {Region{0.5, 0.5, {}, {}}};
  // Calls the function directly because the fixture's `resolve` is tied to `book`.
  EXPECT_EQ(error_of([&] { resolve_message_reference(*home.state, diagram, true, {block_place("index", anchor)}); }),
            "d2 is a diagram, marks and times go on blocks of a page");
}

// Three ways to get a position: from a block in the middle of a page, from the first block, and
// from a diagram whose anchor names no block.
TEST_F(References, APlaceInAPageGetsItsPositionAndMarkedPicture) {
  // The place carries only the id of this attachment; the reference must come back with the whole
  // record.
  auto shot = add_attachment(*home.state, "shot.png", std::nullopt, "marked picture");
  auto references = resolve({anchor_place(block_anchor("welcome/1"), "index", std::nullopt, shot.id),
                             block_place("index", block_anchor("welcome")),
                             anchor_place(model::AnchorDocument{}, "plans/q3", "mermaid-1", std::nullopt)});
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(references[0].marked, shot);
  // The block before and the block after are part of the position, each with its key and its text.
  model::Position middle{"welcome/1", 3, "The first words of the book.", model::Neighbour{"welcome", "Welcome"},
                         model::Neighbour{"welcome/2", "A shot"}};
  EXPECT_EQ(references[0].position, middle);
  ASSERT_TRUE(references[1].position);
  // `welcome` opens the page, so it has no neighbour before it.
  EXPECT_EQ(references[1].position->before, std::nullopt);
  ASSERT_TRUE(references[2].position);
  // The anchor is the whole document here, so the block is found through the diagram name
  // `mermaid-1`, and that name also stands in as the text of the position.
  EXPECT_EQ(references[2].position->block, "third-quarter/2");
  EXPECT_EQ(references[2].position->text, "mermaid-1");
  ASSERT_TRUE(references[2].position->after);
  EXPECT_EQ(references[2].position->after->key, "third-quarter/3");
  EXPECT_EQ(references[2].diagram, "mermaid-1");
}

// A reference to a message is rebuilt from the store: the ids are looked up, and what the sender
// claims about the thread or the writer is replaced by what the store holds.
TEST_F(References, MessagesAreFoundByIdAndNamedWithTheirWriter) {
  // One thread with three kinds of writer: a user who starts it, an agent with a collaborator name
  // and an agent without one.
  commit_state_events(*home.state, [&](Store& store, ChangeList&) {
    model::Comment thread;
    thread.id = "c1";
    thread.document_id = "d1";
    thread.author = model::Author::user;
    model::Reply by_claude;
    by_claude.id = "r1";
    by_claude.author = model::Author::agent;
    by_claude.collaborator = "claude";
    model::Reply by_someone;
    by_someone.id = "r2";
    by_someone.author = model::Author::agent;
    thread.replies = {by_claude, by_someone};
    store.comments.push_back(thread);
  });
  // Fills `by` with a false name and passes a page and a diagram, so each call also tests that
  // none of these survive.
  auto message = [](std::string comment, std::optional<std::string> reply, std::optional<std::string> quote,
                    std::optional<std::string> prefix = std::nullopt) {
    model::AnchorMessage anchor;
    anchor.comment = std::move(comment);
    anchor.reply = std::move(reply);
    anchor.by = "made up";
    anchor.quote = std::move(quote);
    anchor.prefix = std::move(prefix);
    anchor.suffix = "after";
    return anchor_place(anchor, "index", "d.mmd", std::nullopt);
  };
  // The reply id decides. `r1` is found although its comment is given as `c9`, and the reference
  // then names the real thread `c1`. A comment id alone points at the opening message.
  auto references = resolve({message("c9", "r1", "  the words ", "before"), message("c1", std::nullopt, "   ", "x"),
                             message("x", "r2", std::nullopt, "x")});
  ASSERT_EQ(references.size(), 3u);
  const auto& first = std::get<model::AnchorMessage>(references[0].anchor);
  EXPECT_EQ(first.comment, "c1");
  EXPECT_EQ(first.reply, "r1");
  EXPECT_EQ(first.by, "claude");
  // The quote is trimmed, and the text around it is kept as given.
  EXPECT_EQ(first.quote, "the words");
  EXPECT_EQ(first.prefix, "before");
  EXPECT_EQ(first.suffix, "after");
  EXPECT_EQ(references[0].page, std::nullopt);
  EXPECT_EQ(references[0].diagram, std::nullopt);
  const auto& second = std::get<model::AnchorMessage>(references[1].anchor);
  EXPECT_EQ(second.reply, std::nullopt);
  EXPECT_EQ(second.by, "the human");
  // A quote of blanks counts as none, and prefix and suffix go with it, since they only serve to
  // place a quote.
  EXPECT_EQ(second.quote, std::nullopt);
  EXPECT_EQ(second.prefix, std::nullopt);
  EXPECT_EQ(second.suffix, std::nullopt);
  EXPECT_EQ(std::get<model::AnchorMessage>(references[2].anchor).by, "an agent");
  EXPECT_EQ(refusal(message("c1", "r87", std::nullopt)), "no message `r87`, name it by its id like r12 or c3");
}

// First a valid reference to a line, then the same line without a side, and last one refusal for
// each check on file, root and lines.
TEST_F(References, FilesOfAProjectAreCheckedAndLinesOnASideKeepTheirText) {
  const auto project = home.scratch("project");
  zenip::testing::write_text(project / "src" / "main.cpp", "int main() {}\n");
  const std::string file = (project / "src" / "main.cpp").string();
  // A false excerpt is set on purpose, to show that it is replaced.
  model::AnchorSource lines;
  lines.start_line = 1;
  lines.end_line = 1;
  lines.side = model::Side::new_side;
  lines.excerpt = "given by the writer";
  auto reference = resolve({file_place(file, project, lines, true)});
  ASSERT_EQ(reference.size(), 1u);
  ASSERT_TRUE(reference[0].file);
  EXPECT_EQ(reference[0].file->root, project);
  EXPECT_EQ(reference[0].file->kind, "other");
  EXPECT_EQ(reference[0].file->path, file);
  EXPECT_TRUE(reference[0].excerpt);
  EXPECT_TRUE(is_line_reference(reference[0]));
  // The lines as the file holds them, not as the writer gave them: a review finds them
  // again by this text after later commits.
  EXPECT_EQ(std::get<model::AnchorSource>(reference[0].anchor).excerpt, "int main() {}");
  // Apart from the missing side this equals the first reference, so the side alone accounts for
  // the stored text. The flag `excerpt` is passed as true both times and does not bring the text
  // in.
  model::AnchorSource sideless = lines;
  sideless.side.reset();
  auto plain = resolve({file_place(file, project, sideless, true)});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(std::get<model::AnchorSource>(plain[0].anchor).excerpt, std::nullopt);  // neither side nor commit

  const std::string tail =
      " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the directory "
      "it runs in";
  // Start 3 also lies beyond the end of the one-line file, yet the backwards range is what gets
  // reported: the range is checked before the file's lines are counted.
  model::AnchorSource backwards = lines;
  backwards.start_line = 3;
  backwards.end_line = 2;
  model::AnchorSource past_the_end = lines;
  past_the_end.start_line = 1;
  past_the_end.end_line = 4;
  struct Case {
    MessagePlace place;
    std::string message;
  };
  // The home is an existing folder that does not hold the file, so it passes as a folder and fails
  // only as a root. The last message shows how lines are counted: the newline that closes `int
  // main() {}` does not start a second line, so the file has 1 and a range of 1-4 is refused.
  const std::vector<Case> cases = {
      {file_place("src/main.cpp", std::nullopt, model::AnchorDocument{}, false), "src/main.cpp" + tail},
      {file_place(project / "gone.cpp", std::nullopt, model::AnchorDocument{}, false),
       (project / "gone.cpp").string() + " does not exist"},
      {file_place(project / "src", std::nullopt, model::AnchorDocument{}, false),
       (project / "src").string() + " is a folder, a reference names a file"},
      {file_place(file, project / "nope", model::AnchorDocument{}, false),
       "the root " + (project / "nope").string() + " is no folder"},
      {file_place(file, home.home(), model::AnchorDocument{}, false),
       file + " is not inside the root " + home.home().string()},
      {file_place(file, std::nullopt, model::AnchorNode{"A"}, false), "a reference to a file points at lines, not at A"},
      {file_place(file, std::nullopt, backwards, false), "lines count from 1, and the range 3-2 is none"},
      {file_place(file, std::nullopt, past_the_end, false), file + " has 1 lines, the reference names 1-4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(refusal(c.place), c.message);
  }
}

// Needs no state, since the answer follows from the two marks and the id. The first mark is for
// `c` ids, the second for `r` ids, and both include their own number.
TEST(MessageLinks, OldLinksCoverMessagesUpToTheirMarks) {
  const std::optional<OldLinks> marks = OldLinks{12, 5};
  struct Case {
    std::string id;
    bool covered;
  };
  // `c12` is still covered by the mark 12 and `c13` is not. The number is read by value, so
  // `c0012` and `c+12` are 12 as well. A minus sign, a trailing letter, a missing number or
  // another first letter makes the id one that is not covered, without an error.
  const std::vector<Case> cases = {{"c12", true},  {"c0012", true}, {"c+12", true}, {"c13", false},
                                   {"c-12", false}, {"c12a", false}, {"c", false},    {"r5", true},
                                   {"r6", false},  {"x1", false},   {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(covered_by_old_links(marks, c.id), c.covered);
  }
  // Without marks no message counts as old, not even the first.
  EXPECT_FALSE(covered_by_old_links(std::nullopt, "c1"));
}

// The result is keyed by the link target as it is written in the message, fragment included, so a
// caller can look a link up by its own text.
TEST_F(References, LinksOfAMessageNameThePagesOfItsBook) {
  // A second file called `q3.md`, in another folder. The link to `plans/q3.md` must still reach
  // its own page.
  zenip::testing::write_text(book.path / "notes" / "q3.md", "# Other q3\n");
  const std::string text =
      "See [plan](plans/q3.md), [home](index.md#top), [gone](nowhere.md), [secret](../../../../etc/passwd), "
      "[flow](plans/flow.mmd), [mail](mailto:a@b.c) and `[code](x.md)`.";
  auto links = message_page_links(*home.state, book, "c1", text);
  std::vector<std::string> keys;
  for (const auto& [key, target] : links) keys.push_back(key);
  // The keys come out sorted, not in the order of the text. The mail address and the link inside
  // backticks are missing, as neither is a link to a page. Targets that lead nowhere stay in the
  // list and carry a reason in `broken`.
  EXPECT_EQ(keys, (std::vector<std::string>{"../../../../etc/passwd", "index.md#top", "nowhere.md", "plans/flow.mmd",
                                            "plans/q3.md"}));
  EXPECT_EQ(links.at("plans/q3.md").page, "plans/q3");
  EXPECT_EQ(links.at("index.md#top").page, "index");
  EXPECT_EQ(links.at("index.md#top").fragment, "top");
  EXPECT_EQ(links.at("nowhere.md").broken, "there is no page `nowhere.md` in the book");
  EXPECT_TRUE(links.at("../../../../etc/passwd").broken);
  // A link to a diagram file leads to the page that shows it, with the diagram named beside it.
  EXPECT_EQ(links.at("plans/flow.mmd").page, "plans/q3");
  EXPECT_EQ(links.at("plans/flow.mmd").diagram, "plans/flow.mmd");
  EXPECT_TRUE(message_page_links(*home.state, book, "c1", "no links here").empty());
}

// Builds the link book by hand, so the set of pages and the marks are under the test's control.
TEST_F(References, OldMessagesLinkPagesByFileName) {
  render::LinkBook links;
  links.root = book.path;
  links.pages = {{"plans/q3", book.path / "plans" / "q3.md", std::nullopt, {}},
                 {"index", book.path / "index.md", std::nullopt, {}}};
  render::index_link_pages(links);
  // Messages up to `c10` may link a page by its bare file name. So `q3.md` reaches `plans/q3` from
  // `c3`, but is broken from `c11` and for a book without marks. Letter case counts even for old
  // messages: `q3.MD` finds nothing.
  const std::optional<OldLinks> marks = OldLinks{10, 10};
  EXPECT_EQ(message_page_links(links, marks, "c3", "[a](q3.md)").at("q3.md").page, "plans/q3");
  EXPECT_TRUE(message_page_links(links, marks, "c11", "[a](q3.md)").at("q3.md").broken);
  EXPECT_TRUE(message_page_links(links, std::nullopt, "c3", "[a](q3.md)").at("q3.md").broken);
  EXPECT_TRUE(message_page_links(links, marks, "c3", "[a](q3.MD)").at("q3.MD").broken);
  // Now two pages share the file name, and the old rule refuses to choose between them. The index
  // has to be built again after the list changes.
  links.pages.push_back({"notes/q3", book.path / "notes" / "q3.md", std::nullopt, {}});
  render::index_link_pages(links);
  EXPECT_EQ(message_page_links(links, marks, "c3", "[a](q3.md)").at("q3.md").broken,
            "2 pages are called `q3.md`, name its folder too");
}

}  // namespace
}  // namespace zenip::server::testing
