// The page the server draws into the HTML of a page's address: what it holds, what it
// leaves to the pages' script, and the diagram keys it shares with the browser.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "first_page_fixtures.hpp"
#include "model/shared/plugin.hpp"
#include "server/http/first_page.hpp"
#include "server/http/first_page_nav.hpp"
#include "server/http/focus_switch.hpp"
#include "server/http/top_bar_badges.hpp"
#include "server/http/web_assets.hpp"

namespace zenip::server::http {
namespace {

using first_page_fixtures::block;
using first_page_fixtures::book_document;

model::PageView notes_page() {
  model::PageView page;
  page.document_id = "d1";
  page.entry.id = "guide/notes";
  page.exists = true;
  page.blocks = {block("notes", model::BlockKind::heading, "<h1 id=\"notes\">Notes</h1>"),
                 block("notes/1", model::BlockKind::paragraph, "<p>Read <a href=\"https://example.com\">this</a>.</p>"),
                 block("notes/2", model::BlockKind::code, "<pre data-lang=\"py\"><code class=\"language-py\">x = 1</code></pre>"),
                 block("notes/3", model::BlockKind::image, "<p><img src=\"/api/file/d1/a.png\" alt=\"a\"></p>")};
  model::PageBlock diagram = block("notes/4", model::BlockKind::diagram, "");
  diagram.diagram = "notes-1";
  page.blocks.push_back(diagram);
  model::DiagramEntry entry;
  entry.id = "notes-1";
  entry.title = "Diagram <1>";
  entry.format = "mermaid";
  entry.source = "flowchart TD\n  A0-->B0";
  page.diagrams.push_back(entry);
  model::PropertyEntry status;
  status.name = "status";
  status.value = model::PropertyValue(std::string("draft \"one\""));
  page.entry.properties.push_back(status);
  return page;
}

TEST(FirstPage, DrawsTheBookScreenWithThePageAsThePagesDrawIt) {
  model::Session session;
  session.id = "s1";
  session.brief = "Look at <the> plan";
  const auto markup = first_page_markup(book_document(), session, notes_page());
  ASSERT_TRUE(markup);
  const std::string& html = *markup;
  for (const char* part : {
           // The session's row, its brief as text.
           "<div class=\"session-head\" id=\"session-head\" data-session=\"s1\" data-served=\"\"><p class=\"session-brief\">"
           "Look at &lt;the&gt; plan</p>",
           "data-step=\"close\">Close session</button>",
           // The screen, named by its document and page; no id the pages' own screen takes.
           "<div id=\"view\"><div class=\"book-screen\" data-served-document=\"d1\" data-served-page=\"guide/notes\">",
           "<div class=\"nav-slot\"></div><main class=\"page-slot\" data-state=\"served\"><article class=\"page\" "
           "data-served=\"\" data-page=\"guide/notes\">",
           "<div class=\"page-menu\" role=\"toolbar\" aria-label=\"Page\"><button type=\"button\" class=\"ui-button page-edit\">Edit</button>",
           // The title, then the properties under it, their values as text.
           "<div class=\"block block-heading\" data-block=\"notes\"><h1 id=\"notes\">Notes</h1></div><dl class=\"page-properties\" "
           "data-empty=\"false\"><div class=\"property\" data-name=\"status\"><dt>status</dt><dd data-value=\"draft &quot;one&quot;\">"
           "draft &quot;one&quot;</dd>",
           "<div class=\"property-adder\">",
           // Code dressed, its copy button in it.
           "<pre class=\"code-block\" data-lang=\"py\"><code class=\"language-py\">x = 1</code><button type=\"button\" "
           "class=\"ui-button copy-code\" aria-label=\"Copy the code\">Copy</button></pre>",
           // A picture of the book's own.
           "<img src=\"/api/file/d1/a.png\" alt=\"a\">",
           // The diagram's room, keyed as the browser keeps its height, and its steps.
           "<div class=\"block block-diagram\" data-block=\"notes/4\" id=\"diagram-notes-1\"><div class=\"diagram\" "
           "data-format=\"mermaid\" data-state=\"served\" data-height-key=\"22 72cky2\" style=\"min-height: 4rem\"></div>"
           "<div class=\"diagram-title\">Diagram &lt;1&gt;</div><button type=\"button\" class=\"ui-button diagram-edit\" "
           "data-diagram=\"notes-1\">Edit diagram</button>",
       }) {
    EXPECT_NE(html.find(part), std::string::npos) << part << "\nin\n" << html;
  }
  // Nothing the pages' own screen is found by: they wait for their page, not this one.
  for (const char* id : {"id=\"page\"", "id=\"book-navigation\"", "id=\"page-contents\"", "data-state=\"ready\""}) {
    EXPECT_EQ(html.find(id), std::string::npos) << id;
  }
}

// The pager at the page's foot, as the pages draw it: the page before and after in the
// book's order, each address written as the pages write it, a side with none left empty.
TEST(FirstPage, DrawsThePagerToTheNeighboursAtThePagesFoot) {
  PageNeighbours neighbours;
  neighbours.previous = Neighbour{"guide/a b", "Before <1>"};
  const auto markup = first_page_markup(book_document(), std::nullopt, notes_page(), neighbours);
  ASSERT_TRUE(markup);
  const std::string pager =
      "<nav class=\"pager\" aria-label=\"Previous and next page\"><a class=\"pager-previous\" rel=\"prev\" "
      "href=\"/d/d1/p/guide/a%20b\" data-page=\"guide/a b\"><small>Previous</small><span>Before &lt;1&gt;</span></a>"
      "<span></span></nav></article>";
  EXPECT_NE(markup->find("</div>" + pager), std::string::npos) << *markup;
  // Without the book's order known, no pager.
  EXPECT_EQ(first_page_markup(book_document(), std::nullopt, notes_page())->find("pager"), std::string::npos);
}

TEST(FirstPage, NeighboursAreThePagesBesideInTheBooksOrder) {
  model::BookOutline book;
  std::vector<model::PageEntry> pages;
  for (const char* id : {"index", "guide/notes", "zed"}) {
    model::PageEntry entry;
    entry.id = id;
    entry.title = std::string("Title of ") + id;
    pages.push_back(entry);
  }
  book.pages = model::PageList(std::move(pages));
  struct Case {
    const char* page;
    std::optional<std::string> previous;
    std::optional<std::string> next;
  };
  for (const Case& each : std::vector<Case>{{"index", std::nullopt, "guide/notes"},
                                            {"guide/notes", "index", "zed"},
                                            {"zed", "guide/notes", std::nullopt},
                                            {"gone", std::nullopt, std::nullopt}}) {
    const auto found = neighbours_of(book, each.page);
    EXPECT_EQ(found.previous ? std::optional(found.previous->id) : std::nullopt, each.previous) << each.page;
    EXPECT_EQ(found.next ? std::optional(found.next->id) : std::nullopt, each.next) << each.page;
    if (found.next) {
      EXPECT_EQ(found.next->title, "Title of " + *each.next) << each.page;
    }
  }
}

TEST(FirstPage, NoSessionRowWithoutAnOpenSession) {
  model::Session closed;
  closed.id = "s1";
  closed.closed = true;
  for (const auto& session : {std::optional<model::Session>(), std::optional<model::Session>(closed)}) {
    const auto markup = first_page_markup(book_document(), session, notes_page());
    ASSERT_TRUE(markup);
    EXPECT_EQ(markup->find("session-head"), std::string::npos);
    EXPECT_TRUE(markup->starts_with("<div id=\"view\">"));
  }
}

TEST(FirstPage, LeavesToThePagesWhatOnlyTheyCanShowAsItStands) {
  struct Case {
    const char* name;
    model::PageBlock block;
  };
  model::PageBlock questions = block("q", model::BlockKind::plugin, "");
  questions.plugin = model::PluginRender{};
  questions.plugin->plugin = "questions";
  const std::vector<Case> cases = {
      {"a block of a plugin", questions},
      {"HTML of the page's own", block("h", model::BlockKind::html, "<details><summary>More</summary>")},
      {"a video", block("v", model::BlockKind::video, "<video src=\"/api/file/d1/v.mp4\"></video>")},
      {"a picture of another host", block("i", model::BlockKind::image, "<img src=\"https://example.com/a.png\">")},
      {"a picture of no scheme's host", block("i", model::BlockKind::image, "<img src=\"//example.com/a.png\">")},
      {"a picture in capitals", block("i", model::BlockKind::paragraph, "<IMG SRC=\"HTTP://example.com/a.png\">")},
      {"a source set", block("i", model::BlockKind::image, "<img src=\"/a.png\" srcset=\"https://example.com/b.png 2x\">")},
      {"a style's address", block("s", model::BlockKind::paragraph, "<span style=\"background: url(https://x.test/a)\">a</span>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = notes_page();
    page.blocks.push_back(c.block);
    EXPECT_FALSE(first_page_markup(book_document(), std::nullopt, page));
  }
  auto missing = notes_page();
  missing.exists = false;
  EXPECT_FALSE(first_page_markup(book_document(), std::nullopt, missing));
  auto archived = notes_page();
  archived.entry.id = "archive/notes";
  EXPECT_FALSE(first_page_markup(book_document(), std::nullopt, archived));
  auto diagram_document = book_document();
  diagram_document.format = "mermaid";
  EXPECT_FALSE(first_page_markup(diagram_document, std::nullopt, notes_page()));
  // A data: picture loads from nowhere else.
  auto inline_picture = notes_page();
  inline_picture.blocks.push_back(block("p", model::BlockKind::image, "<img src=\"data:image/png;base64,AAAA\">"));
  EXPECT_TRUE(first_page_markup(book_document(), std::nullopt, inline_picture));
}

// A picture of the book's own stands at the address the pages give it, its file's
// checksum added: the browser loads it once, for this HTML, and the pages' drawing of the
// page shows the very picture loaded.
TEST(FirstPage, APictureOfTheBooksOwnStandsAtTheAddressThePagesGiveIt) {
  struct Case {
    const char* name;
    const char* html;
    const char* drawn;
  };
  const std::vector<Case> cases = {
      {"a picture", "<p><img src=\"/api/file/d1/a.png\" alt=\"a\"></p>", "<p><img src=\"/api/file/d1/a.png?v=ab%2Fc%2B1\" alt=\"a\"></p>"},
      {"one with a query", "<img alt=\"b\" src=\"/api/file/d1/b.png?w=1\">", "<img alt=\"b\" src=\"/api/file/d1/b.png?w=1&amp;v=ab%2Fc%2B1\">"},
      {"two", "<img src=\"/api/file/d1/a.png\"><img src=\"/api/file/d1/c.png\">",
       "<img src=\"/api/file/d1/a.png?v=ab%2Fc%2B1\"><img src=\"/api/file/d1/c.png?v=ab%2Fc%2B1\">"},
      {"one from elsewhere on this host", "<img src=\"/other/a.png\">", "<img src=\"/other/a.png\">"},
      {"a source in single quotes", "<img src='/api/file/d1/a.png'>", "<img src='/api/file/d1/a.png'>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = notes_page();
    auto picture = block("p", model::BlockKind::image, c.html);
    picture.checksum = "ab/c+1";
    page.blocks.push_back(picture);
    const auto markup = first_page_markup(book_document(), std::nullopt, page);
    ASSERT_TRUE(markup);
    EXPECT_NE(markup->find(std::string("<div class=\"block block-image\" data-block=\"p\">") + c.drawn + "</div>"), std::string::npos) << *markup;
  }
  // A picture in a block of another kind, or of no checksum, keeps its address, as the pages keep it.
  const auto plain = first_page_markup(book_document(), std::nullopt, notes_page());
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->find("<img src=\"/api/file/d1/a.png\" alt=\"a\">"), std::string::npos);
}

// A picture of the book's own that names no size is given its file's, where the lookup
// knows it: the browser keeps its room before its bytes come. One naming a size of its
// own keeps it; one of unknown size stands as it was.
TEST(FirstPage, APictureThatNamesNoSizeIsGivenItsFilesSize) {
  struct Case {
    const char* name;
    const char* html;
    const char* drawn;
  };
  const std::vector<Case> cases = {
      {"a picture", "<p><img src=\"/api/file/d1/a.png\" alt=\"a\"></p>", "<p><img width=\"800\" height=\"200\" src=\"/api/file/d1/a.png?v=c1\" alt=\"a\"></p>"},
      {"two, one unknown", "<img src=\"/api/file/d1/a.png\"><img src=\"/api/file/d1/b.png\">",
       "<img width=\"800\" height=\"200\" src=\"/api/file/d1/a.png?v=c1\"><img src=\"/api/file/d1/b.png?v=c1\">"},
      {"one naming its width", "<img width=\"90\" src=\"/api/file/d1/a.png\">", "<img width=\"90\" src=\"/api/file/d1/a.png?v=c1\">"},
      {"one of elsewhere", "<img src=\"/other/a.png\">", "<img src=\"/other/a.png\">"},
  };
  std::vector<std::string> asked;
  const PictureSizeLookup sizes = [&](std::string_view address) -> std::optional<PictureSize> {
    asked.emplace_back(address);
    if (address == "/api/file/d1/a.png") return PictureSize{800, 200};
    return std::nullopt;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = notes_page();
    auto picture = block("p", model::BlockKind::image, c.html);
    picture.checksum = "c1";
    page.blocks.push_back(picture);
    const auto markup = first_page_markup(book_document(), std::nullopt, page, std::nullopt, {}, false, sizes);
    ASSERT_TRUE(markup);
    EXPECT_NE(markup->find(std::string("<div class=\"block block-image\" data-block=\"p\">") + c.drawn + "</div>"), std::string::npos) << *markup;
  }
  // Only the book's own pictures that name no size are looked up, at their address as written.
  EXPECT_EQ(asked, (std::vector<std::string>{"/api/file/d1/a.png", "/api/file/d1/a.png", "/api/file/d1/b.png"}));
}

// The page's contents beside it, as the pages draw them: each heading's link indented by
// its level below the page's highest (at most three steps), its anchor written as the
// pages write it, the first marked as the one read; an empty column for a page without.
TEST(FirstPage, DrawsThePagesContentsBesideItAsThePagesDrawThem) {
  auto page = notes_page();
  page.toc = {{"setup", "Set <up>", 2}, {"from-source", "From source", 3}, {"deep", "Deep", 6}, {"a b", "A b", 2}};
  const auto markup = first_page_markup(book_document(), std::nullopt, page);
  ASSERT_TRUE(markup);
  EXPECT_NE(markup->find("<div class=\"toc-slot\"><aside class=\"page-toc\" aria-label=\"On this page\"><h2 class=\"toc-title\">On this page"
                         "</h2><ul class=\"toc-list\"><li class=\"toc-level-0\"><a href=\"#setup\" data-heading=\"setup\" aria-current=\"true\">"
                         "Set &lt;up&gt;</a></li><li class=\"toc-level-1\"><a href=\"#from-source\" data-heading=\"from-source\">From source</a></li>"
                         "<li class=\"toc-level-3\"><a href=\"#deep\" data-heading=\"deep\">Deep</a></li><li class=\"toc-level-0\"><a "
                         "href=\"#a%20b\" data-heading=\"a b\">A b</a></li></ul></aside></div>"),
            std::string::npos)
      << *markup;
  const auto bare = first_page_markup(book_document(), std::nullopt, notes_page());
  ASSERT_TRUE(bare);
  EXPECT_NE(bare->find("<div class=\"toc-slot\"><aside class=\"page-toc\" aria-label=\"On this page\"></aside></div>"), std::string::npos);
}

model::PageEntry list_entry(std::string id, std::string title, std::optional<std::string> section = std::nullopt) {
  model::PageEntry entry;
  entry.id = std::move(id);
  entry.title = std::move(title);
  entry.section = std::move(section);
  return entry;
}

model::SectionEntry list_section(std::string id, std::string title, std::optional<std::string> parent, std::uint64_t pages) {
  model::SectionEntry section;
  section.id = std::move(id);
  section.title = std::move(title);
  section.parent = std::move(parent);
  section.pages = pages;
  return section;
}

// A book of folders, one inside another, as the pages draw its page list by default
// (the markup below is what the pages drew for that book, read from the browser): the
// Questions and Conversations sections with none open and their moves, the Pages
// heading, the folders open with their counts, each folder's and each page's row with
// its steps to come, the page read marked with its steps in their room, the book's own steps, and
// every text escaped; drawn into the page list's place of the served page.
TEST(FirstPage, DrawsTheBooksPageListAsThePagesDrawIt) {
  model::BookOutline book;
  book.title = "Book";
  book.sections = {list_section("guide", "Guide", std::nullopt, 2), list_section("guide/deep", "Deep", "guide", 1)};
  book.pages = model::PageList({list_entry("index", "Home"), list_entry("setup", "Setting & \"go\""),
                                list_entry("guide/deep/inner", "Deep", "guide/deep"), list_entry("guide/one", "Guide one", "guide")});
  const PageListFacts none_open{true, true};
  const std::string list = page_list_markup(book, "d1", "setup", false, none_open);
  EXPECT_EQ(list,
      R"html(<nav class="book-nav" aria-label="Pages" data-document="d1" data-served="">)html"
      R"html(<h2 class="nav-title">Book</h2>)html"
      R"html(<button type="button" class="ui-button nav-step" title="New page" aria-label="New page" data-label="+" data-add-book="">)html"
      R"html(</button>)html"
      R"html(<button type="button" class="ui-button nav-step" title="New folder" aria-label="New folder" data-label="New folder" data-new-folder="">)html"
      R"html(</button><details data-folder="questions" open="" data-nav-section="questions"><summary>)html"
      R"html(<span class="nav-folder">Questions</span>)html"
      R"html(<span class="nav-steps nav-section-steps" data-moves="questions">)html"
      R"html(<button type="button" class="ui-button nav-step nav-section-move" title="Move section down" aria-label="Move section down" data-label="↓">)html"
      R"html(</button></span></summary><ul class="nav-list"><li class="nav-none">No open questions</li></ul>)html"
      R"html(</details><details data-folder="conversations" open="" data-nav-section="conversations"><summary>)html"
      R"html(<span class="nav-folder">Conversations</span>)html"
      R"html(<span class="nav-steps nav-section-steps" data-moves="conversations">)html"
      R"html(<button type="button" class="ui-button nav-step nav-section-move" title="Move section up" aria-label="Move section up" data-label="↑">)html"
      R"html(</button>)html"
      R"html(<button type="button" class="ui-button nav-step nav-section-move" title="Move section down" aria-label="Move section down" data-label="↓">)html"
      R"html(</button></span></summary><ul class="nav-list"><li class="nav-none">No open conversations</li></ul>)html"
      R"html(</details><div class="nav-section-heading" data-nav-section="pages">)html"
      R"html(<span class="nav-folder">Pages</span><span class="nav-steps nav-section-steps" data-moves="pages">)html"
      R"html(<button type="button" class="ui-button nav-step nav-section-move" title="Move section up" aria-label="Move section up" data-label="↑">)html"
      R"html(</button></span></div><ul class="nav-list" data-nav-section="pages"><li data-steps="later">)html"
      R"html(<a class="nav-page" href="/d/d1/p/index" data-page="index" draggable="true">Home</a></li><li>)html"
      R"html(<a class="nav-page" href="/d/d1/p/setup" data-page="setup" draggable="true" aria-current="page">Setting &amp; &quot;go&quot;</a>)html"
      R"html(<span class="nav-steps" data-kept="">)html"
      R"html(<button type="button" class="ui-button nav-step" title="New sub page" aria-label="New sub page" data-label="+" data-add-parent="setup">)html"
      R"html(</button>)html"
      R"html(<button type="button" class="ui-button nav-step" title="Pin to Favorites" aria-label="Pin to Favorites" data-label="☆" data-favorite="setup" aria-pressed="false">)html"
      R"html(</button>)html"
      R"html(<button type="button" class="ui-button nav-step nav-more" title="More steps" aria-label="More steps" aria-haspopup="menu" aria-expanded="false" data-label="⋯" data-more="setup">)html"
      R"html(</button><span class="nav-menu" role="menu" hidden="">)html"
      R"html(<button type="button" class="ui-button nav-step" title="Rename" aria-label="Rename" data-label="Rename" data-rename="setup" role="menuitem">)html"
      R"html(</button>)html"
      R"html(<button type="button" class="ui-button nav-step" title="Rename file…" aria-label="Rename file…" data-label="Rename file…" data-rename-file="setup" role="menuitem">)html"
      R"html(</button></span></span></li><li><details data-folder="section:guide" open=""><summary data-steps="later">)html"
      R"html(<span class="nav-folder" data-section="guide" draggable="true">Guide<span class="nav-count" title="2 pages" data-label="2">)html"
      R"html(</span></span></summary><ul class="nav-list"><li>)html"
      R"html(<details data-folder="section:guide/deep" open=""><summary data-steps="later">)html"
      R"html(<span class="nav-folder" data-section="guide/deep" draggable="true">Deep<span class="nav-count" title="1 pages" data-label="1">)html"
      R"html(</span></span></summary><ul class="nav-list"><li data-steps="later">)html"
      R"html(<a class="nav-page" href="/d/d1/p/guide/deep/inner" data-page="guide/deep/inner" draggable="true">Deep</a>)html"
      R"html(</li></ul></details></li><li data-steps="later">)html"
      R"html(<a class="nav-page" href="/d/d1/p/guide/one" data-page="guide/one" draggable="true">Guide one</a>)html"
      R"html(</li></ul></details></li></ul>)html"
      R"html(<button type="button" class="ui-button nav-step" title="Link a file…" aria-label="Link a file…" data-label="Link a file…" data-link-file="">)html"
      R"html(</button></nav>)html");
  const auto markup = first_page_markup(book_document(), std::nullopt, notes_page(), std::nullopt, list);
  ASSERT_TRUE(markup);
  EXPECT_NE(markup->find("<div class=\"nav-slot\">" + list + "</div><main"), std::string::npos);
}

// What the pages draw of a longer book: more than a hundred rows in runs of fifty, a
// page with sub pages as a fold whose heading is its row, an outside file's label and
// its absence, and the plan progress where the book shows it.
TEST(FirstPage, DrawsALongListInRunsWithSubPagesFilesAndProgress) {
  model::BookOutline book;
  book.title = "Long <book>";
  book.show_progress = true;
  std::vector<model::PageEntry> pages;
  for (int at = 0; at < 120; ++at) pages.push_back(list_entry("p" + std::to_string(at), "Page " + std::to_string(at)));
  auto child = list_entry("p1/child", "Child");
  child.parent = "p1";
  child.progress = model::TaskCount{1, 3};
  pages.push_back(child);
  pages[2].file_label = "notes.txt";
  pages[2].file = "/w/notes.txt";
  pages[2].missing = true;
  book.pages = model::PageList(std::move(pages));
  const std::string list = page_list_markup(book, "d 1", "p1/child", false, {true, true});
  EXPECT_NE(list.find("<h2 class=\"nav-title\">Long &lt;book&gt;</h2>"), std::string::npos);
  std::size_t runs = 0;
  for (auto at = list.find("<li class=\"nav-run\""); at != std::string::npos; at = list.find("<li class=\"nav-run\"", at + 1)) ++runs;
  EXPECT_EQ(runs, 3U);
  EXPECT_NE(list.find("<li class=\"nav-run\" style=\"--rows: 50;\"><ul class=\"nav-list\"><li data-steps=\"later\"><a class=\"nav-page\" "
                      "href=\"/d/d%201/p/p0\" data-page=\"p0\" draggable=\"true\">Page 0</a></li>"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("<li class=\"nav-run\" style=\"--rows: 20;\">"), std::string::npos);
  EXPECT_NE(list.find("<li><details data-folder=\"page:p1\" open=\"\"><summary data-steps=\"later\"><a class=\"nav-page\" "
                      "href=\"/d/d%201/p/p1\" data-page=\"p1\" draggable=\"true\">Page 1</a></summary><ul class=\"nav-list\"><li>"
                      "<a class=\"nav-page\" href=\"/d/d%201/p/p1/child\" data-page=\"p1/child\" draggable=\"true\" aria-current=\"page\">"
                      "Child<span class=\"nav-progress\" data-state=\"open\" title=\"1/3 tasks done\"><svg viewBox=\"0 0 16 16\" "
                      "class=\"nav-progress-ring\" aria-hidden=\"true\"><circle cx=\"8\" cy=\"8\" r=\"6\" pathLength=\"100\" "
                      "class=\"nav-progress-track\"></circle><circle cx=\"8\" cy=\"8\" r=\"6\" pathLength=\"100\" class=\"nav-progress-done\" "
                      "stroke-dasharray=\"33 100\"></circle></svg>1/3</span></a><span class=\"nav-steps\" data-kept=\"\">"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("<a class=\"nav-page nav-missing\" href=\"/d/d%201/p/p2\" data-page=\"p2\" draggable=\"true\">Page 2<span "
                      "class=\"nav-file\" title=\"/w/notes.txt\">notes.txt</span><span class=\"nav-note\">missing</span></a>"),
            std::string::npos)
      << list;
}

// A book's outline of a home page and five folders of 29 pages each ("f0" to "f4"), the
// first `in_sub` of a folder's pages in a folder of their own inside it ("fN/sub/sK"),
// the others its own ("fN/pK").
model::BookOutline five_folders(int in_sub) {
  model::BookOutline book;
  book.title = "Folders";
  std::vector<model::PageEntry> pages{list_entry("index", "Home")};
  for (int folder = 0; folder < 5; ++folder) {
    const std::string id = "f" + std::to_string(folder);
    book.sections.push_back(list_section(id, "Folder " + std::to_string(folder), std::nullopt, 29));
    if (in_sub > 0) book.sections.push_back(list_section(id + "/sub", "Sub " + std::to_string(folder), id, in_sub));
    for (int at = 0; at < in_sub; ++at) pages.push_back(list_entry(id + "/sub/s" + std::to_string(at), "Sub page", id + "/sub"));
    for (int at = 0; at < 29 - in_sub; ++at) pages.push_back(list_entry(id + "/p" + std::to_string(at), "Page " + std::to_string(at), id));
  }
  book.pages = model::PageList(std::move(pages));
  return book;
}

// A book of more than a hundred rows in folders: each folder at the list's head is a run
// of its own, named by its folder, with its rows counted; those more than eleven rows
// above or twenty below the open page's row (what the list of a window of 900 pixels
// shows) hold their rows as text in a <noscript>, the others stand built and are laid
// out at once.
TEST(FirstPage, DrawsALongBooksFoldersAsRunsTheFarOnesRowsAsText) {
  auto book = five_folders(0);
  // Rows: the home page, then 30 a folder (its heading and 29 pages); f2/p3 is row 65.
  const std::string list = page_list_markup(book, "d1", "f2/p3", false, {true, true});
  const auto run = [&](const std::string& folder) {
    const auto at = list.find("<li class=\"nav-run\" data-run=\"section:" + folder + "\"");
    return at == std::string::npos ? std::string() : list.substr(at, list.find('>', at) - at + 1);
  };
  // f0 ends at row 30, 35 rows above; f1 ends 5 rows above; f3 begins at row 91, 26
  // below, past what the list shows.
  EXPECT_EQ(run("f0"), "<li class=\"nav-run\" data-run=\"section:f0\" data-far=\"\" style=\"--rows: 30;\">");
  EXPECT_EQ(run("f1"), "<li class=\"nav-run\" data-run=\"section:f1\" data-near=\"\" style=\"--rows: 30;\">");
  EXPECT_EQ(run("f2"), "<li class=\"nav-run\" data-run=\"section:f2\" data-near=\"\" style=\"--rows: 30;\">");
  EXPECT_EQ(run("f3"), "<li class=\"nav-run\" data-run=\"section:f3\" data-far=\"\" style=\"--rows: 30;\">");
  EXPECT_EQ(run("f4"), "<li class=\"nav-run\" data-run=\"section:f4\" data-far=\"\" style=\"--rows: 30;\">");
  // A far run's rows as text, its folder's row among them; a near run's built.
  EXPECT_NE(list.find(run("f0") + "<noscript><details data-folder=\"section:f0\" open=\"\">"), std::string::npos) << list;
  EXPECT_NE(list.find("</details></noscript></li>" + run("f1") + "<details data-folder=\"section:f1\" open=\"\">"), std::string::npos) << list;
  EXPECT_EQ(list.find("<noscript>", list.find(run("f1"))), list.find(run("f3")) + run("f3").size());
  // The home page's row stands alone, ahead of the runs.
  EXPECT_NE(list.find("<ul class=\"nav-list\" data-nav-section=\"pages\"><li data-steps=\"later\"><a class=\"nav-page\" href=\"/d/d1/p/index\""),
            std::string::npos)
      << list;
  // A book of a hundred rows or fewer is one list, as before.
  book.sections.resize(3);
  std::vector<model::PageEntry> fewer{list_entry("index", "Home")};
  for (int folder = 0; folder < 3; ++folder) {
    for (int at = 0; at < 29; ++at) fewer.push_back(list_entry("f" + std::to_string(folder) + "/p" + std::to_string(at), "Page", "f" + std::to_string(folder)));
  }
  book.pages = model::PageList(std::move(fewer));
  EXPECT_EQ(page_list_markup(book, "d1", "f2/p5", false, {true, true}).find("nav-run"), std::string::npos);
}

// Inside a near run, a folder the list's view cannot show holds its rows as a run of its
// own, as a far run does; one the view meets is built.
TEST(FirstPage, HoldsTheFoldersOfANearRunThatTheViewCannotShow) {
  const auto book = five_folders(9);
  // Rows: the home page, then 31 a folder: its heading, its sub folder's ten, its 20
  // pages. f1/p15 is row 58; f1's sub folder, rows 33 to 42, ends 16 rows above it, past
  // the view; f2's, rows 64 to 73, begins 6 rows below it.
  const std::string list = page_list_markup(book, "d1", "f1/p15", false, {true, true});
  const auto from = list.find("<li class=\"nav-run\" data-run=\"section:f1\" data-near=\"\" style=\"--rows: 31;\">");
  ASSERT_NE(from, std::string::npos) << list;
  EXPECT_NE(list.find("<li class=\"nav-run\" data-run=\"section:f1/sub\" data-far=\"\" style=\"--rows: 10;\"><noscript><details "
                      "data-folder=\"section:f1/sub\" open=\"\">",
                      from),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("<li><details data-folder=\"section:f2/sub\" open=\"\">", from), std::string::npos) << list;
  EXPECT_NE(list.find("aria-current=\"page\""), std::string::npos);
  // The held folder's rows as text, bare; the open page's row built, its hooks on.
  const auto held = list.find("section:f1/sub\" data-far");
  EXPECT_LT(list.find("</noscript>", held), list.find("data-page=\"f1/p0\"", held)) << list;
}

// A page list the pages would draw otherwise than the server does is left to them:
// with favourites, the archive or resources, or with questions or conversations open
// (or not known to be none).
TEST(FirstPage, LeavesThePageListToThePagesWhereTheyDrawMore) {
  model::BookOutline book;
  book.title = "Book";
  book.pages = model::PageList({list_entry("index", "Home")});
  EXPECT_FALSE(page_list_markup(book, "d1", "index", false, {true, true}).empty());
  EXPECT_TRUE(page_list_markup(book, "d1", "index", true, {true, true}).empty());
  EXPECT_TRUE(page_list_markup(book, "d1", "index", false, {false, true}).empty());
  EXPECT_TRUE(page_list_markup(book, "d1", "index", false, {true, false}).empty());
  auto archived = book;
  archived.archived.push_back(list_entry("archive/old", "Old"));
  EXPECT_TRUE(page_list_markup(archived, "d1", "index", false, {true, true}).empty());
  auto resources = book;
  resources.resources.emplace_back();
  EXPECT_TRUE(page_list_markup(resources, "d1", "index", false, {true, true}).empty());
}

// The top bar's parts: the session's tabs as the pages label them (two books of one title
// told apart by the folders above them, a closed one left out), the page's document
// chosen; the book's buttons, "On this page" hidden for a page without headings; none
// of the tabs without an open session. Placed in the top bar's empty slots.
TEST(FirstPage, DrawsTheSessionsTabsAndTheBooksButtonsAsThePagesDrawThem) {
  model::Session session;
  session.id = "s1";
  session.name = "work <1>";
  const auto document_at = [](std::string id, std::string path, std::string title) {
    model::Document made;
    made.id = std::move(id);
    made.path = std::move(path);
    made.title = std::move(title);
    made.format = "book";
    return made;
  };
  auto closed = document_at("d3", "/w/c/guide", "Guide");
  closed.closed = true;
  const std::vector<model::Document> documents = {document_at("d1", "/w/a/guide", "Guide"), document_at("d2", "/w/b/guide", "Guide"),
                                                  closed, document_at("d 4", "/w/notes.md", "Notes")};
  auto page = notes_page();
  const auto bare = top_bar_parts(documents[0], session, documents, page);
  EXPECT_EQ(bare.tabs,
            "<div class=\"tab-bar\" role=\"tablist\"><span class=\"tab-session\">work &lt;1&gt;</span>"
            "<a class=\"tab\" role=\"tab\" href=\"/d/d1\" data-document=\"d1\" title=\"/w/a/guide\" aria-selected=\"true\">Guide · a</a>"
            "<a class=\"tab\" role=\"tab\" href=\"/d/d2\" data-document=\"d2\" title=\"/w/b/guide\" aria-selected=\"false\">Guide · b</a>"
            "<a class=\"tab\" role=\"tab\" href=\"/d/d%204\" data-document=\"d 4\" title=\"/w/notes.md\" aria-selected=\"false\">Notes</a></div>");
  EXPECT_NE(bare.book_buttons.find("aria-label=\"On this page\" title=\"On this page\" hidden=\"\">"), std::string::npos) << bare.book_buttons;
  EXPECT_TRUE(bare.every_tab);
  EXPECT_FALSE(top_bar_parts(documents[3], session, {documents[3]}, page).every_tab);
  session.title = "Titled";
  page.toc = {{"setup", "Setup", 2}};
  const auto titled = top_bar_parts(documents[0], session, documents, page);
  EXPECT_NE(titled.tabs.find("<span class=\"tab-session\">Titled</span>"), std::string::npos);
  EXPECT_EQ(titled.book_buttons.find("hidden"), std::string::npos);
  session.closed = true;
  EXPECT_EQ(top_bar_parts(documents[0], session, documents, page).tabs, "");

  const std::string index = "<body><header><div id=\"top-book\" class=\"top-book\"></div><div id=\"tabs\" class=\"tabs\"></div></header>"
                            "<div id=\"view\"></div></body>";
  const std::string html = with_first_page(index, "<div id=\"view\">text</div>", {}, {"TABS", "BUTTONS", false, "", ""});
  EXPECT_NE(html.find("<div id=\"top-book\" class=\"top-book\">BUTTONS</div><div id=\"tabs\" class=\"tabs\">TABS</div>"), std::string::npos) << html;
  // The button listing every tab stands when the session shows more than one, and only then.
  const std::string with_button = "<body><header><div id=\"tabs\" class=\"tabs\"></div><button type=\"button\" id=\"tabs-more\" hidden></button>"
                                  "</header><div id=\"view\"></div></body>";
  EXPECT_NE(with_first_page(with_button, "<div id=\"view\">text</div>", {}, {"TABS", "", true, "", ""}).find("<button type=\"button\" id=\"tabs-more\"></button>"),
            std::string::npos);
  EXPECT_NE(with_first_page(with_button, "<div id=\"view\">text</div>", {}, {"TABS", "", false, "", ""}).find("id=\"tabs-more\" hidden>"), std::string::npos);
}

// The boxes the pages will float beside the page, named on the served page's root for
// the style sheet that keeps their room: a request not yet settled, an agent that has
// not left, a conversation of the document; none of a closed session's.
TEST(FirstPage, NamesTheFloatingBoxesThatWillShowOnTheRoot) {
  model::Session session;
  session.id = "s1";
  EXPECT_EQ(floating_boxes(std::nullopt, false), "");
  EXPECT_EQ(floating_boxes(std::nullopt, true), "conversations");
  EXPECT_EQ(floating_boxes(session, false), "");
  model::Collaborator gone;
  gone.name = "old";
  gone.left_at = time::Timestamp{};
  session.collaborators.push_back(gone);
  model::PermissionRequest settled;
  settled.id = "p1";
  settled.decision = model::PermissionDecision{};
  session.permissions.push_back(settled);
  EXPECT_EQ(floating_boxes(session, false), "");
  model::Collaborator lead;
  lead.name = "lead";
  session.collaborators.push_back(lead);
  EXPECT_EQ(floating_boxes(session, false), "agents");
  model::PermissionRequest open;
  open.id = "p2";
  session.permissions.push_back(open);
  EXPECT_EQ(floating_boxes(session, true), "waiting agents conversations");
  session.closed = true;
  EXPECT_EQ(floating_boxes(session, true), "conversations");

  const std::string index = "<html lang=\"en\"><body><div id=\"view\"></div></body></html>";
  EXPECT_NE(with_first_page(index, "<div id=\"view\">text</div>", {}, {"", "", false, "waiting agents", ""}).find("<html data-served=\"\" data-boxes=\"waiting agents\" lang="),
            std::string::npos);
  EXPECT_EQ(with_first_page(index, "<div id=\"view\">text</div>", {}, {"", "", false, "", ""}).find("data-boxes"), std::string::npos);
  EXPECT_EQ(with_first_page(index, "<div id=\"view\">text</div>", {}, {"", "", false, "a\"><script>", ""}).find("data-boxes"), std::string::npos);
  // A document's address the server draws no page into names the boxes all the same.
  EXPECT_EQ(with_boxes(index, "agents conversations"), "<html data-boxes=\"agents conversations\" lang=\"en\"><body><div id=\"view\"></div></body></html>");
  EXPECT_EQ(with_boxes(index, ""), index);
  EXPECT_EQ(with_boxes(index, "a\"><script>"), index);
}

// The badges' words ride on the served page's root beside the boxes' names, as the
// pages will draw them, the attribute's value escaped.
TEST(FirstPage, CarriesTheBadgesWordsOnTheRoot) {
  using Group = model::ConversationGroup;
  EXPECT_EQ(conversations_label(1, 0, std::nullopt), "Conversations 1");
  EXPECT_EQ(conversations_label(2, 1, std::nullopt), "Conversations 2 · 1 unread");
  EXPECT_EQ(conversations_label(3, 1, std::vector<Group>{}), "Conversations 3 · 1 unread");
  // In the pages' order of the groups, the open one left out.
  EXPECT_EQ(conversations_label(3, 0, std::vector<Group>{Group::waiting, Group::open, Group::needs, Group::needs}),
            "Conversations 3 · 2 need you · 1 waiting");
  EXPECT_EQ(badge_words_json({}), "");
  const BarBadgeWords words{"Waiting for you (1)", "Agents (2)", "Conversations 1 · 1 unread", true};
  EXPECT_EQ(badge_words_json(words),
            R"json({"waiting":"Waiting for you (1)","agents":"Agents (2)","conversations":"Conversations 1 · 1 unread","unread":true})json");
  const std::string index = "<html lang=\"en\"><body><div id=\"view\"></div></body></html>";
  const auto html = with_first_page(index, "<div id=\"view\">text</div>", {}, {"", "", false, "agents", R"json({"agents":"Agents (1)"})json"});
  EXPECT_NE(html.find("<html data-served=\"\" data-boxes=\"agents\" data-badges=\"{&quot;agents&quot;:&quot;Agents (1)&quot;}\" lang="), std::string::npos) << html;
  // The book's own address: the top bar of the page the pages will show, its root naming
  // the boxes and their words, but no page served.
  const std::string bar = "<html lang=\"en\"><body><header><div id=\"top-book\" class=\"top-book\"></div><div id=\"tabs\" class=\"tabs\"></div>"
                          "<button type=\"button\" id=\"tabs-more\" hidden></button></header><div id=\"view\"></div></body></html>";
  EXPECT_EQ(with_top_bar(bar, {"TABS", "BUTTONS", true, "agents", R"json({"agents":"Agents (1)"})json"}),
            "<html data-boxes=\"agents\" data-badges=\"{&quot;agents&quot;:&quot;Agents (1)&quot;}\" lang=\"en\"><body><header>"
            "<div id=\"top-book\" class=\"top-book\">BUTTONS</div><div id=\"tabs\" class=\"tabs\">TABS</div>"
            "<button type=\"button\" id=\"tabs-more\"></button></header><div id=\"view\"></div></body></html>");
}

// A review page gives up the margin (its boxes stand in the bar, the root says so), and
// with the focus views on its switch stands in the bar before the theme's, as the pages
// put it, the view of all three chosen.
TEST(FirstPage, AReviewsBarHoldsTheFocusViewsSwitchFromItsFirstFrame) {
  model::PageView page;
  page.entry.properties.push_back({"review", std::string(" Branch ")});
  EXPECT_TRUE(is_review_page(page));
  page.entry.properties.back().value = std::vector<std::string>{"pull"};
  EXPECT_TRUE(is_review_page(page));
  page.entry.properties.back().value = std::string("later");
  EXPECT_FALSE(is_review_page(page));
  EXPECT_FALSE(is_review_page(model::PageView{}));

  const std::string bar = "<html lang=\"en\"><body><header><div id=\"tabs\" class=\"tabs\"></div>"
                          "<button type=\"button\" class=\"ui-button ui-quiet theme-switch\"></button><p id=\"connection\">live</p></header>"
                          "<div id=\"view\"></div></body></html>";
  TopBarParts top;
  top.review = true;
  top.focus_switch = true;
  const auto html = with_top_bar(bar, top);
  EXPECT_TRUE(html.starts_with("<html data-review=\"\" data-focus-views=\"\" lang=")) << html;
  const auto at = html.find("<div class=\"focus-switch\" role=\"group\" aria-label=\"Focus\">");
  ASSERT_NE(at, std::string::npos) << html;
  EXPECT_LT(at, html.find("theme-switch"));
  EXPECT_NE(html.find("data-view=\"all\" title=\"Document, conversation and code\" aria-label=\"Document, conversation and code\" "
                      "aria-pressed=\"true\"><span class=\"focus-long\">Document, conversation and code</span>"
                      "<span class=\"focus-short\">All</span></button>"),
            std::string::npos);
  EXPECT_NE(html.find("data-view=\"code\" title=\"Code alone\" aria-label=\"Code alone\" aria-pressed=\"false\">"), std::string::npos);
  // Without the flag: no switch, the root still naming the review.
  top.focus_switch = false;
  const auto plain = with_top_bar(bar, top);
  EXPECT_EQ(plain.find("focus-switch"), std::string::npos);
  EXPECT_TRUE(plain.starts_with("<html data-review=\"\" lang=")) << plain;
}

TEST(FirstPage, DiagramKeysCountAsTheBrowserCounts) {
  // Each as the pages' script computes it (diagram_sizes.ts): UTF-16 units, FNV-1a.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "0 ztntfp"},
      {"flowchart TD\n  A0-->B0", "22 72cky2"},
      {"graph LR\n  a[Café] --> b[😀]", "28 1yp8jb4"},
  };
  for (const auto& [source, key] : cases) EXPECT_EQ(diagram_height_key(source), key) << source;
}

TEST(FirstPage, ThePagesScriptComesAfterTheFirstFrame) {
  const std::string index =
      "<head><script type=\"module\" crossorigin src=\"/assets/index-1.js\"></script>\n"
      "<link rel=\"modulepreload\" crossorigin href=\"/assets/a-2.js\">\n<link rel=\"stylesheet\" href=\"/assets/s.css\">"
      "</head><body><div id=\"view\"></div></body>";
  const std::string html = with_first_page(index, "<div id=\"view\">text</div>");
  EXPECT_EQ(html.find("<script type=\"module\""), std::string::npos);
  EXPECT_EQ(html.find("<link rel=\"modulepreload\""), std::string::npos);
  // The script's parts are asked for beside it, not once it has come and named them.
  const auto parts = html.find("for (const href of [\"/assets/a-2.js\"]) {");
  ASSERT_NE(parts, std::string::npos) << html;
  EXPECT_LT(parts, html.find("script.src = \"/assets/index-1.js\";"));
  EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"/assets/s.css\">"), std::string::npos);
  const auto text = html.find("<div id=\"view\">text</div>");
  const auto loader = html.find("script.src = \"/assets/index-1.js\";");
  ASSERT_NE(text, std::string::npos);
  ASSERT_NE(loader, std::string::npos);
  EXPECT_LT(text, loader);
  EXPECT_TRUE(html.ends_with("</body>"));
}

TEST(FirstPage, APageWithAMermaidDiagramAsksForTheLibraryWithThePagesScript) {
  const std::string index =
      "<head><script type=\"module\" crossorigin src=\"/assets/index-1.js\"></script></head>"
      "<body><div id=\"view\"></div></body>";
  const std::string preload = "library.href = \"/assets/mermaid.core-12345678.js\";";
  struct Case {
    std::string markup;
    std::string library;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"<div id=\"view\"><div class=\"diagram\" data-format=\"mermaid\"></div></div>", "assets/mermaid.core-12345678.js", true},
      {"<div id=\"view\"><div class=\"diagram\" data-format=\"svg\"></div></div>", "assets/mermaid.core-12345678.js", false},
      {"<div id=\"view\"><p>No diagram</p></div>", "assets/mermaid.core-12345678.js", false},
      {"<div id=\"view\"><div class=\"diagram\" data-format=\"mermaid\"></div></div>", "", false},
  };
  for (const auto& [markup, library, asked] : cases) {
    const std::string html = with_first_page(index, markup, library);
    const auto link = html.find(preload);
    EXPECT_EQ(link != std::string::npos, asked) << markup << " " << library;
    // Asked for in the loader, before the pages' script.
    if (asked) {
      EXPECT_LT(link, html.find("script.src = \"/assets/index-1.js\";"));
    }
  }
}

TEST(WebAssets, StampedAssetsAreFoundByTheirNameLessTheStamp) {
  const std::vector<data::EmbeddedFile> table = {
      {"assets/index-AAAAAAAA.js", ""},
      {"assets/mermaid.core-BGn_3Z72.js", ""},
      {"assets/mermaid.core-long-name-CCCCCCCC.js", ""},
      {"index.html", ""},
  };
  EXPECT_EQ(stamped_web_asset(table, "assets/mermaid.core", ".js"), std::optional<std::string_view>("assets/mermaid.core-BGn_3Z72.js"));
  EXPECT_EQ(stamped_web_asset(table, "assets/index", ".js"), std::optional<std::string_view>("assets/index-AAAAAAAA.js"));
  EXPECT_EQ(stamped_web_asset(table, "assets/mermaid", ".js"), std::nullopt);
  EXPECT_EQ(stamped_web_asset(table, "assets/mermaid.core", ".css"), std::nullopt);
}

// A page of `count` blocks of the given kinds in turn, each some 300 bytes of HTML.
model::PageView page_of_blocks(std::size_t count, const std::vector<model::BlockKind>& kinds) {
  model::PageView page;
  page.document_id = "d1";
  page.entry.id = "long";
  page.exists = true;
  const std::string words(280, 'w');
  for (std::size_t i = 0; i < count; ++i) {
    const model::BlockKind kind = kinds[i % kinds.size()];
    const std::string html = kind == model::BlockKind::paragraph ? "<p>" + words + "</p>"
                             : kind == model::BlockKind::heading ? "<h2>" + words + "</h2>"
                                                                 : "<ul><li>" + words + "</li></ul>";
    page.blocks.push_back(block("b" + std::to_string(i), kind, html));
  }
  return page;
}

// The page's markup without its parts' height keys (each part's own, shown apart).
std::optional<std::string> unkeyed(std::optional<std::string> markup) {
  if (!markup) return markup;
  const std::string name = " data-height-key=\"";
  for (auto at = markup->find(name); at != std::string::npos; at = markup->find(name, at)) {
    markup->erase(at, markup->find('"', at + name.size()) + 1 - at);
  }
  return markup;
}

// The height key of each part of the page's markup, in order.
std::vector<std::string> part_keys(const std::string& markup) {
  std::vector<std::string> keys;
  const std::string name = "served-rest\" data-height-key=\"";
  const std::string lead = "served-first\" data-height-key=\"";
  for (const auto& opening : {lead, name}) {
    for (auto at = markup.find(opening); at != std::string::npos; at = markup.find(opening, at + 1)) {
      const auto from = at + opening.size();
      keys.push_back(markup.substr(from, markup.find('"', from) - from));
    }
  }
  return keys;
}

TEST(FirstPage, EachPartIsNamedByItsOwnBlocksAsTheyStand) {
  using Kind = model::BlockKind;
  const auto page = page_of_blocks(60, {Kind::paragraph});
  const auto markup = first_page_markup(book_document(), std::nullopt, page);
  ASSERT_TRUE(markup);
  const auto keys = part_keys(*markup);
  // The first blocks' part and five later ones, each named apart.
  ASSERT_EQ(keys.size(), 6U) << *markup;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].size(), 16U) << keys[i];
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
  }
  // Drawn again as it stands, the same names; a paragraph of one part written anew (at
  // its length, the cuts as they were) renames that part alone.
  EXPECT_EQ(part_keys(*first_page_markup(book_document(), std::nullopt, page)), keys);
  auto edited = page;
  edited.blocks[30].html = "<p>" + std::string(280, 'x') + "</p>";
  const auto renamed = part_keys(*first_page_markup(book_document(), std::nullopt, edited));
  ASSERT_EQ(renamed.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // b30 stands in the second later part (b27 to b35).
    if (i == 2) EXPECT_NE(renamed[i], keys[i]);
    else EXPECT_EQ(renamed[i], keys[i]) << i;
  }
}

TEST(FirstPage, ALongPagesLaterBlocksStandInPartsCutBetweenTwoParagraphs) {
  using Kind = model::BlockKind;
  struct Case {
    const char* name;
    std::size_t count;
    std::vector<Kind> kinds;
    std::vector<std::string> parts_open_at;  // the block each later part opens with
  };
  const std::vector<Case> cases = {
      {"a short page is laid out whole", 8, {Kind::paragraph}, {}},
      // The first blocks fill about a tall window, each later part about half of one.
      {"a long page of paragraphs", 60, {Kind::paragraph}, {"b18", "b27", "b36", "b45", "b54"}},
      // Only between two paragraphs are the margins alike: not after a heading or a list.
      {"headings and lists between", 60, {Kind::heading, Kind::paragraph, Kind::list, Kind::paragraph, Kind::paragraph}, {"b19", "b29", "b39", "b49", "b59"}},
      {"no two paragraphs together", 60, {Kind::paragraph, Kind::list}, {}},
  };
  const std::string opening = "<div class=\"page-content served-rest\" style=\"contain-intrinsic-size: auto ";
  for (const auto& each : cases) {
    const auto markup = unkeyed(first_page_markup(book_document(), std::nullopt, page_of_blocks(each.count, each.kinds)));
    ASSERT_TRUE(markup) << each.name;
    std::vector<std::string> opened;
    for (auto at = markup->find(opening); at != std::string::npos; at = markup->find(opening, at + 1)) {
      const auto key = markup->find("data-block=\"", at) + 12;
      opened.push_back(markup->substr(key, markup->find('"', key) - key));
      // Each part opens right before its first block, a paragraph.
      EXPECT_EQ(markup->find("px\"><div class=\"block block-paragraph\" ", at), markup->find("px\">", at)) << each.name;
    }
    EXPECT_EQ(opened, each.parts_open_at) << each.name;
    if (each.parts_open_at.empty()) continue;
    // The last part closes with the blocks, inside the page's text, and each part before
    // it closes where the next opens.
    EXPECT_NE(markup->find("</div></div></div></article>"), std::string::npos) << each.name;
    EXPECT_NE(markup->find("</div></div>" + opening), std::string::npos) << each.name;
  }
  // A part's room is reckoned from its own blocks as the widest column lays them out:
  // nine paragraphs of three lines each, 93 px with the margin between two.
  const auto markup = unkeyed(first_page_markup(book_document(), std::nullopt, page_of_blocks(60, {Kind::paragraph})));
  ASSERT_TRUE(markup);
  EXPECT_NE(markup->find(opening + "837px\"><div class=\"block block-paragraph\" data-block=\"b18\">"), std::string::npos);
  EXPECT_NE(markup->find(opening + "558px\"><div class=\"block block-paragraph\" data-block=\"b54\">"), std::string::npos);

  // The first blocks stand in a part of their own when later parts follow, reckoned as
  // the parts are: all eighteen of a page without a title; on a page with one, the
  // seventeen under it (the title and the properties stand before the part).
  const std::string lead = "<div class=\"page-content served-first\" style=\"contain-intrinsic-size: auto ";
  EXPECT_NE(markup->find("<div class=\"page-content\">" + lead + "1674px\"><div class=\"block block-paragraph\" data-block=\"b0\">"), std::string::npos);
  EXPECT_NE(markup->find("</div></div>" + opening + "837px\"><div class=\"block block-paragraph\" data-block=\"b18\">"), std::string::npos);
  auto titled = page_of_blocks(60, {Kind::paragraph});
  titled.blocks.front().kind = Kind::heading;
  titled.blocks.front().html = "<h1>Title</h1>";
  const auto with_title = unkeyed(first_page_markup(book_document(), std::nullopt, titled));
  ASSERT_TRUE(with_title);
  const auto part = with_title->find(lead + "1581px\"><div class=\"block block-paragraph\" data-block=\"b1\">");
  ASSERT_NE(part, std::string::npos) << *with_title;
  EXPECT_LT(with_title->find("page-properties"), part);
  EXPECT_EQ(with_title->find(lead, part + 1), std::string::npos);
  const auto short_page = first_page_markup(book_document(), std::nullopt, page_of_blocks(8, {Kind::paragraph}));
  ASSERT_TRUE(short_page);
  EXPECT_EQ(short_page->find("served-first"), std::string::npos);
}

TEST(FirstPage, APageWithoutItalicsDoesNotWaitForTheItalicFace) {
  const std::string index =
      "<head><link rel=\"preload\" as=\"font\" crossorigin data-face=\"normal\" href=\"/assets/n.woff2\" />\n    "
      "<link rel=\"preload\" as=\"font\" crossorigin data-face=\"italic\" href=\"/assets/i.woff2\" />\n    "
      "<link rel=\"preload\" as=\"font\" crossorigin data-face=\"mono\" href=\"/assets/m.woff2\" />\n</head>"
      "<body><div id=\"view\"></div></body>";
  const std::string plain = with_first_page(index, "<div id=\"view\"><p>Plain <code>text</code></p></div>");
  EXPECT_EQ(plain.find("i.woff2"), std::string::npos) << plain;
  EXPECT_NE(plain.find("data-face=\"normal\" href=\"/assets/n.woff2\" />\n    <link rel=\"preload\" as=\"font\" crossorigin data-face=\"mono\""),
            std::string::npos)
      << plain;
  for (const char* slanted : {"<p>An <em>aside</em></p>", "<p><i>title</i></p>", "<pre><span class=\"hljs-comment\"># note</span></pre>"}) {
    EXPECT_NE(with_first_page(index, std::string("<div id=\"view\">") + slanted + "</div>").find("i.woff2"), std::string::npos) << slanted;
  }
}

TEST(FirstPage, TakesThePlaceOfTheEmptyView) {
  const std::string index = "<html lang=\"en\"><body><div id=\"view\"></div><script></script></body></html>";
  EXPECT_EQ(with_first_page(index, "<div id=\"view\">text</div>"),
            "<html data-served=\"\" lang=\"en\"><body><div id=\"view\">text</div><script></script></body></html>");
  EXPECT_EQ(with_first_page("<body></body>", "<div id=\"view\">text</div>"), "<body></body>");
}

}  // namespace
}  // namespace zenip::server::http
