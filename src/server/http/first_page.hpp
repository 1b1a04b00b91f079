#pragma once
// The first page drawn by the server: a tab opened on a page's address receives the
// page's text in the HTML itself, laid out as the pages lay it out (the session's row,
// the book's columns, the page's menu and blocks), so the text shows on the first frame
// instead of after the pages' script has loaded, asked and drawn. The pages' script
// takes the drawn page over and draws its own in its place (web/src/views/served_page.ts);
// web/index.html takes the reader back to the place left before that first frame.
//
// Only a page the browser can show exactly so is drawn here: a page whose blocks are
// the server's own HTML, diagrams, and HTML of its own (first_page_html.hpp: each block,
// and each run of blocks its tags hold, as the pages draw it, where the browser reads it
// in the page as the pages' parsing of it does). A page with a block the pages' script
// draws (questions, queues, plugins, live views, players), with HTML of its own the
// browser would read otherwise in the page, or, unless the reader lets pictures of other
// hosts load (`privacy.external_images`: the pages draw them as they stand then), with
// anything that would load from another host (the pages put placeholders in its place)
// is left to the script, as every page was.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pages/book_outline.hpp"
#include "model/documents/document.hpp"
#include "model/pages/page.hpp"
#include "model/sessions/session.hpp"
#include "server/documents/picture_sizes.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::http {

// A page before or after another in the book's order, as the pager at a page's foot names it.
struct Neighbour {
  std::string id;
  std::string title;
};
struct PageNeighbours {
  std::optional<Neighbour> previous;
  std::optional<Neighbour> next;
};

// The pages on either side of `page` in `book`'s order; none on a side at its ends, or
// when the book does not list the page.
PageNeighbours neighbours_of(const model::BookOutline& book, std::string_view page);

// The address of `page` of `document`, each part of its path as the pages'
// encodeURIComponent writes it.
std::string page_address(std::string_view document, std::string_view page);

// The markup of a page of `document` as it first stands on screen: the session's row
// (when a session holds the document) and the book's screen with the page in it, with
// the pager to `neighbours` at its foot when they are given and the page's contents
// beside it, and `page_list` (first_page_nav.hpp) in the page list's place; none when
// the page is not one drawn here. `other_hosts_load`: the reader lets pictures of other
// hosts load. `picture_sizes` gives the pictures that name no size theirs.
std::optional<std::string> first_page_markup(const model::Document& document, const std::optional<model::Session>& session,
                                             const model::PageView& page,
                                             const std::optional<PageNeighbours>& neighbours = std::nullopt,
                                             std::string_view page_list = {}, bool other_hosts_load = false,
                                             const PictureSizeLookup& picture_sizes = {});

// What of the top bar stands with a page drawn here, as the pages draw it: the tabs of
// the session holding the document (web/src/views/tabs.ts), the document's own tab
// chosen, and the book's buttons (top_book.ts), "On this page" hidden when the page has
// no headings. Each empty when there is none. `every_tab`: the session shows more than
// one tab, and the button that lists them all (tabs_menu.ts) stands after the strip.
// `boxes`: the floating boxes the pages will show beside the page, each named once,
// apart by spaces ("waiting", "agents", "conversations"): the served page keeps their
// room in the top bar or beside the text from its first frame (float_dock.css).
struct TopBarParts {
  std::string tabs;
  std::string book_buttons;
  bool every_tab = false;
  std::string boxes;
  // The words of the boxes' badges (top_bar_badges.hpp, badge_words_json): the first
  // frame lays the top bar out with them.
  std::string badges;
  // The page is a review (front matter `Review: branch` or `pull`): it gives up the
  // margin beside the text, so the boxes stand in the bar at every width.
  bool review = false;
  // The focus views' switch shows (a review with the flag `focus_views` on): the bar
  // holds it from its first frame (web/src/shortcuts/focus_views.ts draws it alike).
  bool focus_switch = false;
};

// The boxes of `session` (none: no session) that will show: what waits for the human
// (a request not settled), the agents (one that has not left), and the conversations'
// button, where the document holds a conversation (`conversations`).
std::string floating_boxes(const std::optional<model::Session>& session, bool conversations);

// The boxes that will show beside `document` (an id or name), as floating_boxes says;
// none for a document not open or not a book.
std::string floating_boxes_of(ServerState& state, std::string_view document);

// `index_html` with its root naming `boxes`, for a document's address the server draws
// no page into (the pages choose its page): the first frame keeps their room as for a
// page drawn (index.html).
std::string with_boxes(std::string_view index_html, std::string_view boxes);

// The top bar's parts of the book `document`'s own address (an id or name), whose page
// the pages choose: those of the page they will show, with its boxes and their badges'
// words; none for a document not open or not a book, or a page that does not load.
std::optional<TopBarParts> home_top_bar_of(ServerState& state, std::string_view document);
// The same for the page `key` of the book `document`, for a page's address whose page
// the pages draw themselves (first_page_of draws none).
std::optional<TopBarParts> page_top_bar_of(ServerState& state, std::string_view document, std::string_view key);
// `index_html` with `top` in its top bar and its boxes and badges named on its root, for
// the book's own address: the first frame lays the bar out as the pages will draw it.
// `conversation`: a conversation's address, which the pages show as the book's with the
// conversations panel open (the root says so: the boxes stand in the panel where it
// stands beside the page, in the bar elsewhere).
std::string with_top_bar(std::string_view index_html, const TopBarParts& top, bool conversation = false);
// The top bar's parts for `page` of `document`, the session's open documents given in
// the order the session lists them.
TopBarParts top_bar_parts(const model::Document& document, const std::optional<model::Session>& session,
                          const std::vector<model::Document>& session_documents, const model::PageView& page);

// A page drawn here: the markup of its view, and the top bar's parts beside it.
struct FirstPage {
  std::string view;
  TopBarParts top;
};

// The same for the page `key` of the open document `document` (an id), read from the
// state: loads and renders the page, blocking work. None when there is no such page of
// an open book, or it is not one drawn here.
std::optional<FirstPage> first_page_of(ServerState& state, std::string_view document, std::string_view key);

// index.html with `markup` in place of its empty view and `top` in the top bar's slots;
// the page unchanged when it has no view.
// `diagrams_library`: the path of the pages' Mermaid library (an asset), asked for beside
// the pages' script when the page holds a Mermaid diagram, not only once the script has
// run and drawn the page.
std::string with_first_page(std::string_view index_html, std::string_view markup, std::string_view diagrams_library = {},
                            const TopBarParts& top = {});

// The key the pages keep a diagram's drawn height under, less the window's width:
// the source's length and its FNV-1a hash in base 36, both over UTF-16 code units as
// the browser counts them (web/src/diagram_sizes.ts).
std::string diagram_height_key(std::string_view source);

}  // namespace zenip::server::http
