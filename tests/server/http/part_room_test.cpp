// The room a part of a page the server drew in parts keeps until it is laid out: each
// block as tall as the browser lays it out in the widest column, and any block's HTML or
// any diagram's source reckoned without fault.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "format/mermaid/mermaid.hpp"
#include "server/http/diagram_room.hpp"
#include "server/http/part_room.hpp"
#include "support/text_mutator.hpp"

namespace zenip::server::http {
namespace {

// The tests build a PageBlock from a kind and its HTML, ask block_room for its height, and compare
// that with measured heights, with sums worked out by hand, or merely with zero for broken input.
// A diagram's size comes from the DiagramEntry passed beside the block, and a picture without a
// size in its HTML is looked up through a function the caller supplies. This one knows no picture.
// The table of measured blocks also provides the HTML that the fuzz test mutates.
const auto no_sizes = [](std::string_view) -> std::optional<zenip::PictureSize> { return std::nullopt; };

// Fields other than kind and html keep their defaults; a test that needs a diagram's name sets it
// afterwards.
model::PageBlock block_of(model::BlockKind kind, std::string html) {
  model::PageBlock block;
  block.kind = kind;
  block.html = std::move(html);
  return block;
}

// Blocks of a real-shaped guide as the server writes them, each with the height Chromium
// laid it out at in the widest column (its top to the next block's, a margin between):
// the room is that height within a twentieth.
struct Laid {
  // Names the case in a failure's trace.
  const char* what;
  model::BlockKind kind;
  const char* html;
  // Includes the margin down to the next block, so it is more than the height of the text alone.
  double height;
};

// The text heights follow from 25.6 a line plus a margin of 16: four lines give 102.4 + 16 =
// 118.4, seven give 179.2 + 16 = 195.2, and the list's single line gives 41.6. The quote's eight
// lines are 204.8, with 28.8 around them. A new entry needs a height measured in the same way, in
// the widest column.
const std::vector<Laid> laid_out{
    {"a paragraph of four lines", model::BlockKind::paragraph,
     "<p>Type returns iterator answer vector struct lifetime owner change value <em>struct function</em>. A reference "
     "a enum match release test build vector history error compiler test version signal call closure thread compiler. "
     "Function answer trait compiler trait struct iterator borrow iterator owner vector type <a "
     "href=\"https://specs.example.org/answer/589\">borrow worker</a>. Reference compiler worker test field reference "
     "memory version the reference.</p>",
     118.4},
    {"a paragraph of seven lines", model::BlockKind::paragraph,
     "<p>Worker owner enum the crate returns version release field enum build worker request <a "
     "href=\"https://wiki.example.net/string/522\">request iterator</a>. Value returns memory closure build error "
     "string signal signal trait returns a signal the build version <em>queue version</em>. Release iterator thread "
     "request test struct lifetime call pattern queue a vector error build lifetime <code>queue_53()</code>. Struct "
     "crate memory lifetime module string call request worker value signal worker <em>returns version</em>. Reference "
     "struct type string release error release the thread struct iterator iterator field compiler reference type "
     "memory <a href=\"https://wiki.example.net/reference/126\">thread the</a>. The function queue crate history "
     "returns vector iterator crate compiler.</p>",
     195.2},
    {"a second-level heading", model::BlockKind::heading,
     "<h2 id=\"820-release-match-string\">82.0 Release match string</h2>", 58.1},
    {"a third-level heading", model::BlockKind::heading,
     "<h3 id=\"queue-owner-build-history\">Queue owner build history</h3>", 48.7},
    {"five lines of code", model::BlockKind::code,
     "<pre class=\"code-block\"><code class=\"language-typescript hljs\" data-highlighted=\"yes\"><span "
     "class=\"hljs-keyword\">export</span> <span class=\"hljs-keyword\">async</span> <span "
     "class=\"hljs-keyword\">function</span> <span class=\"hljs-title function_\">pages</span>(<span "
     "class=\"hljs-params\"><span class=\"hljs-attr\">book</span>: <span "
     "class=\"hljs-built_in\">string</span></span>): <span class=\"hljs-title class_\">Promise</span>&lt;<span "
     "class=\"hljs-built_in\">string</span>[]&gt; {\n"
     "  <span class=\"hljs-keyword\">const</span> answer = <span class=\"hljs-keyword\">await</span> <span "
     "class=\"hljs-title function_\">fetch</span>(<span class=\"hljs-string\">`/api/<span "
     "class=\"hljs-subst\">${book}</span>?limit=820`</span>);\n"
     "  <span class=\"hljs-keyword\">if</span> (!answer.<span class=\"hljs-property\">ok</span>) <span "
     "class=\"hljs-keyword\">throw</span> <span class=\"hljs-keyword\">new</span> <span class=\"hljs-title "
     "class_\">Error</span>(answer.<span class=\"hljs-property\">statusText</span>);\n"
     "  <span class=\"hljs-keyword\">return</span> (<span class=\"hljs-keyword\">await</span> answer.<span "
     "class=\"hljs-title function_\">json</span>()).<span class=\"hljs-property\">pages</span>;\n"
     "}\n"
     "</code><button type=\"button\" class=\"ui-button copy-code\" aria-label=\"Copy the code\">Copy</button></pre>",
     151.8},
    {"a list of one item", model::BlockKind::list,
     "<ul>\n"
     "<li>version request lifetime string type owner type vector</li>\n"
     "</ul>",
     41.6},
    {"a table of six rows under its head", model::BlockKind::table,
     "<table>\n"
     "<thead>\n"
     "<tr>\n"
     "<th>Name</th>\n"
     "<th>Kind</th>\n"
     "<th>Since</th>\n"
     "<th>Default</th>\n"
     "<th>Meaning</th>\n"
     "</tr>\n"
     "</thead>\n"
     "<tbody>\n"
     "<tr>\n"
     "<td><code>test_0</code></td>\n"
     "<td>error</td>\n"
     "<td>1.59</td>\n"
     "<td><code>86</code></td>\n"
     "<td>history worker history type the history memory module</td>\n"
     "</tr>\n"
     "<tr>\n"
     "<td><code>reference_1</code></td>\n"
     "<td>pattern</td>\n"
     "<td>1.69</td>\n"
     "<td><code>27</code></td>\n"
     "<td>memory field version crate method release test owner</td>\n"
     "</tr>\n"
     "<tr>\n"
     "<td><code>version_2</code></td>\n"
     "<td>release</td>\n"
     "<td>1.45</td>\n"
     "<td><code>38</code></td>\n"
     "<td>vector crate struct version request error owner answer</td>\n"
     "</tr>\n"
     "<tr>\n"
     "<td><code>trait_3</code></td>\n"
     "<td>version</td>\n"
     "<td>1.45</td>\n"
     "<td><code>17</code></td>\n"
     "<td>signal function closure test signal reference vector version</td>\n"
     "</tr>\n"
     "<tr>\n"
     "<td><code>owner_4</code></td>\n"
     "<td>string</td>\n"
     "<td>1.8</td>\n"
     "<td><code>90</code></td>\n"
     "<td>error a iterator call module string trait answer</td>\n"
     "</tr>\n"
     "<tr>\n"
     "<td><code>worker_5</code></td>\n"
     "<td>the</td>\n"
     "<td>1.53</td>\n"
     "<td><code>14</code></td>\n"
     "<td>memory function history module version history version version</td>\n"
     "</tr>\n"
     "</tbody>\n"
     "</table>",
     425.4},
    {"a picture naming its size", model::BlockKind::image,
     "<p><img width=\"660\" height=\"320\" src=\"/api/file/d1/pictures/figure-01.png?v=0020511eaacf2e85\" alt=\"match "
     "the match\" /></p>",
     358.6},
    {"a quote of eight lines", model::BlockKind::quote,
     "<blockquote>\n"
     "<p>Change method version type vector version method queue the module closure compiler method the <a "
     "href=\"https://specs.example.org/queue/809\">worker value</a>. Reference value value borrow iterator pattern "
     "borrow compiler crate string build a change pattern release struct request <a "
     "href=\"https://wiki.example.net/memory/565\">value answer</a>. Call struct the field closure string type "
     "function version pattern field pattern error <code>request_3()</code>. Trait answer borrow compiler a lifetime "
     "match test struct string returns value borrow <a href=\"https://docs.example.org/match/240\">build call</a>. "
     "Crate reference match change returns struct field call answer trait match iterator reference lifetime function "
     "vector.</p>\n"
     "</blockquote>",
     233.6},
};

TEST(PartRoom, EachBlockIsAsTallAsTheWidestColumnLaysItOut) {
  for (const auto& each : laid_out) {
    SCOPED_TRACE(each.what);
    // No diagram entry is needed, since none of these blocks is a diagram. The picture states its
    // width and height in the HTML, so the lookup that finds nothing does not matter for it.
    const int room = block_room(block_of(each.kind, each.html), nullptr, no_sizes);
    // A twentieth is tight enough to catch a paragraph counted one line wrong: seven lines may be
    // off by 9.76, and a line is 25.6. For the list of one item the allowance is 2.08, so only
    // rooms from 40 to 43 pass.
    EXPECT_LE(std::abs(room - each.height), each.height / 20) << room << " for " << each.height;
  }
}

// A picture that names no size stands as tall as its file, shrunk to the column; a diagram
// as its drawing in its frame with its title and steps under it; more lines of a text or
// of code take more room.
TEST(PartRoom, PicturesDiagramsAndLongerTextsTakeTheirRoom) {
  // Knows a single address, with its query, so the picture is found only if block_room hands over
  // the src just as the HTML has it.
  const auto sizes = [](std::string_view address) -> std::optional<zenip::PictureSize> {
    if (address == "/api/file/d1/wide.png?v=1") return zenip::PictureSize{1560, 400};
    return std::nullopt;
  };
  const auto picture = block_of(model::BlockKind::image, "<p><img src=\"/api/file/d1/wide.png?v=1\" alt=\"a\" /></p>");
  // The picture is 1560 wide and is expected at half its height, 200 instead of 400, which puts
  // the column at 780. The 38.6 is what surrounds a picture: the measured one above, 320 tall and
  // narrow enough to stay unshrunk, takes 358.6.
  EXPECT_NEAR(block_room(picture, nullptr, sizes), 200 + 38.6, 1);
  model::DiagramEntry diagram;
  diagram.format = "mermaid";
  diagram.source = "sequenceDiagram\n  participant A\n  participant B\n  A->>B: ask\n";
  // The outline is made from the source, so the source has to be set first.
  diagram.outline = format::mermaid::prepare_mermaid(diagram.source);
  // The block of a diagram carries no HTML here; what is to be drawn comes from the entry passed
  // to block_room.
  auto drawn = block_of(model::BlockKind::diagram, "");
  drawn.diagram = "d";
  // Its natural 450 by 257, the frame's 68 and 100 under it.
  EXPECT_NEAR(block_room(drawn, &diagram, no_sizes), 257 + 68 + 100, 2);
  // Gives a paragraph of count short words, so that two texts differ in length alone.
  const auto words = [](int count) {
    std::string text = "<p>";
    for (int i = 0; i < count; ++i) text += "word ";
    return text + "</p>";
  };
  // Only the order is checked, as the exact number of lines depends on how wide the words are
  // reckoned.
  EXPECT_LT(block_room(block_of(model::BlockKind::paragraph, words(20)), nullptr, no_sizes),
            block_room(block_of(model::BlockKind::paragraph, words(200)), nullptr, no_sizes));
  // Both texts end in a newline and differ by one line, so the rooms must differ by exactly 20,
  // the height of a line of code, whatever the frame around the code takes.
  EXPECT_EQ(block_room(block_of(model::BlockKind::code, "<pre><code>a\nb\n</code></pre>"), nullptr, no_sizes) + 20,
            block_room(block_of(model::BlockKind::code, "<pre><code>a\nb\nc\n</code></pre>"), nullptr, no_sizes));
}

// Any HTML and any diagram's source, however broken, is reckoned without fault: a room of
// its own, never a negative one.
TEST(PartRoom, FuzzedBlocksAndDiagramsAreReckoned) {
  // The seed is fixed, so the random numbers are the same on each run.
  std::mt19937 random(20270103);
  std::vector<std::string> html;
  for (const auto& each : laid_out) html.emplace_back(each.html);
  // The pieces leave tags and attributes open, put in a width too large for 32 bits, and add a
  // character of three bytes, so that byte counts and character counts differ.
  const std::vector<std::string> html_pieces = {
      "<",         ">",          "<pre", "</pre>", "<code>", "</code>", "\n",  "<img src=\"", "\"",
      " width=\"", "9999999999", "<tr",  "<li",    "&",      ";",       "<h2", "<div",        "\xE2\x80\x94"};
  // Two flowcharts and one each of the sequence, class and state diagrams, so that the mutations
  // start from sources of different grammars.
  const std::vector<std::string> sources = {
      "flowchart LR\n  A[Read the request] --> B{Allowed}\n  B -->|yes| C[Run the task]\n  B -->|no| D([Refuse it])\n  "
      "C --> E[(Answer)]\n",
      "flowchart TD\n  subgraph One\n    a((A)) --> b[[B]]\n  end\n  b --> c>C]\n  c --> a\n",
      "sequenceDiagram\n  participant A\n  participant B\n  A->>B: ask\n  loop again\n    B-->>A: yes\n  end\n  Note "
      "left of A: waits\n",
      "classDiagram\n  class Store {\n    +open(path) Store\n  }\n  Store --> Record : reads\n",
      "stateDiagram-v2\n  [*] --> Idle\n  state \"Long name\" as Work\n  Idle --> Work: start\n  Work : does it\n  "
      "Work --> [*]\n  note right of Idle\n    a note\n  end note\n",
  };
  // Several of these open a block that needs an end, or close one that was not opened, which
  // leaves the nesting of the mutated source unbalanced.
  const std::vector<std::string> source_pieces = {"-->",
                                                  "|",
                                                  "[",
                                                  "]",
                                                  "{",
                                                  "}",
                                                  "(",
                                                  ")",
                                                  "\n",
                                                  ":",
                                                  "[*]",
                                                  " as ",
                                                  "\"",
                                                  "state ",
                                                  "<br>",
                                                  "subgraph ",
                                                  "end",
                                                  "note ",
                                                  "loop ",
                                                  "else ",
                                                  "participant ",
                                                  "direction LR\n"};
  // The test stops after two seconds or 20000 rounds, whichever comes first, so a slow machine
  // tries fewer inputs. A steady clock keeps a change of the system time from stretching or
  // cutting that span.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int round = 0; round < 20000 && std::chrono::steady_clock::now() < until; ++round) {
    const auto text = zenip::testing::mutate_text(html[round % html.size()], random, html_pieces, 6);
    // The kind is chosen apart from the HTML, so a table may be reckoned as a heading. With 9
    // texts and 14 kinds, which share no factor, every pairing comes up once in 126 rounds: round
    // 4 and round 13 both use the code block, with kinds 4 and 13.
    const auto kind = static_cast<model::BlockKind>(round % 14);
    // Zero is allowed, since mutated HTML may have nothing left to show. The text is printed on
    // failure, so the input can be tried alone.
    EXPECT_GE(block_room(block_of(kind, text), nullptr, no_sizes), 0) << text;
    model::DiagramEntry diagram;
    diagram.format = "mermaid";
    diagram.source = zenip::testing::mutate_text(sources[round % sources.size()], random, source_pieces, 6);
    // Prepared anew from the mutated source in each round, so the parser meets the broken text as
    // well as the reckoning that follows.
    diagram.outline = format::mermaid::prepare_mermaid(diagram.source);
    // A source that gives no room is accepted as it is. Where there is a room, both sides must be
    // above zero, which is stricter than the check on blocks.
    if (const auto room = diagram_room(diagram)) {
      EXPECT_GT(room->width, 0) << diagram.source;
      EXPECT_GT(room->height, 0) << diagram.source;
    }
  }
}

}  // namespace
}  // namespace zenip::server::http
