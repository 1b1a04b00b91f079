#pragma once
// A page's own HTML in the page the server draws, as the pages draw it
// (web/src/views/html_runs.ts, page.ts): each HTML block on its own, and a run of blocks
// held by HTML that opens in one block and closes in a later one (a <div> or <details>
// around paragraphs, a table of two cells) as one piece, the blocks between its tags
// standing where they stand in it.
//
// The pages parse each piece in a document of its own and put the nodes in the page;
// here the piece is written into the page's HTML, where the browser reads it beside all
// the rest. Both come to the same only where the piece stands on its own as the browser
// reads it: every element it opens it closes, in order, and it closes none it did not
// open, leaves no formatting open for the text after it, and holds nothing the browser
// would move or close by itself (a block inside a paragraph, a cell outside a row, a
// link in a link); and a block in a run stands where a block of the page may stand. A
// page with any other is left to the pages.
#include <cstddef>
#include <string_view>
#include <vector>

#include "model/pages/page.hpp"

namespace zenip::server::http {

// A run of blocks held by the page's own HTML: the HTML block that opens it and the
// block that closes it (the page's last when none does).
struct HtmlRun {
  std::size_t first = 0;
  std::size_t last = 0;
};

// How many holding elements `html` leaves open, less than nothing when it closes more:
// as the pages count them.
int opened_depth(std::string_view html);

// The runs of `blocks`, as the pages find them.
std::vector<HtmlRun> html_runs(const std::vector<model::PageBlock>& blocks);

// Whether `html` stands on its own as the browser reads it: written into the page, it
// makes the very nodes it makes parsed alone.
bool stands_on_its_own(std::string_view html);

// Whether the run's joined HTML stands on its own with each block between its tags in
// its place (the blocks' own HTML standing on its own too).
bool run_stands_on_its_own(const std::vector<model::PageBlock>& blocks, const HtmlRun& run);

}  // namespace zenip::server::http
