// The parts of an SVG picture in a real browser against a real `zenip server run`, at
// 1400, 900 and 390 px, shown on a page (`![States](states.svg)`) and opened on its own:
// a part named by "data-zenip-part", one named by its "id" and a text in no marked group
// each start a conversation on a click and from the keyboard; the human's and an
// agent's (`zenip comment add … --node`) conversations are marked on their part; a
// conversation opened from the panel lights its part; the picture opened on its own has
// a button for a conversation on the whole of it. The picture's own script, handlers,
// outside references and styles stay its own: nothing of it runs, a small server on
// loopback hears no request for what it names, and its styles leave the page alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/loopback_http.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// A picture of three parts, with everything of its own that must never run or load.
std::string states_picture(const std::string& outside) {
  const auto at = [&](const char* name) { return outside + name; };
  return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="360" height="120" viewBox="0 0 360 120" onload="window.ranOnload = true">
  <title>States</title>
  <style>@import url(")svg" + at("/import.css") + R"svg("); .box { fill: #dde8ff; stroke: #456; } p { outline: 3px solid rgb(1, 2, 3); }</style>
  <script>window.ranScript = true;</script>
  <image href=")svg" + at("/image.png") + R"svg(" x="0" y="0" width="8" height="8"/>
  <image xlink:href=")svg" + at("/xlink.png") + R"svg(" x="8" y="0" width="8" height="8"/>
  <use href=")svg" + at("/use.svg#shape") + R"svg("/>
  <rect x="0" y="100" width="8" height="8" fill="url()svg" + at("/paint.svg#g") + R"svg()" style="background-image: \75rl()svg" + at("/escaped.png") + R"svg()"/>
  <g data-zenip-part="idle" onclick="window.ranClick = true"><rect class="box" x="10" y="30" width="90" height="50"/><text x="55" y="60" text-anchor="middle">Idle</text></g>
  <rect id="busy" class="box" x="130" y="30" width="90" height="50" style="background-image: url()svg" + at("/style.png") + R"svg()"><title>Busy</title></rect>
  <text x="290" y="60" text-anchor="middle">Done</text>
</svg>
)svg";
}

// A server with an empty book folder, and an outside server that answers every request
// with 404 and keeps the list of what it was asked.
struct PictureBook {
  zenip::testing::LoopbackHttp outside{[](const zenip::testing::LoopbackRequest&, zenip::testing::LoopbackReply& reply) {
    reply.send(zenip::testing::http_answer(404, "", ""));
  }};
  WebServer server;
  std::filesystem::path book_folder = server.folder("book");
  PictureBook() { std::filesystem::create_directories(book_folder); }

  // The targets the outside server was asked for, in order.
  std::vector<std::string> asked() {
    std::vector<std::string> targets;
    for (const auto& request : outside.requests()) targets.push_back(request.target());
    return targets;
  }
};

TEST(PicturePartsInTheBrowser, EveryPartIsCommentedOnMarkedAndLitWhileNothingOfThePictureRunsOrLoads) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  PictureBook fixture;
  auto& [outside, server, book_folder] = fixture;
  const std::string picture = states_picture(outside.base());
  zenip::testing::write_text(book_folder / "states.svg", picture);
  std::vector<std::string> arguments = {server.url, "", ZENIP_BINARY, server.home().string(), outside.base(),
                                        (build_folder() / "screenshots").string()};
  for (const std::string width : {"1400", "900", "390"}) {
    zenip::testing::write_text(book_folder / ("at-" + width + ".md"),
                               "# States at " + width + "\n\nThe states of a job:\n\n![States](states.svg)\n");
    const auto own = server.folder("own-" + width + ".svg");
    zenip::testing::write_text(own, picture);
    arguments.push_back(server.open(own, "pictures"));
  }
  arguments[1] = server.open(book_folder, "pictures");

  auto seen = run_browser_script("picture_parts.mjs", arguments);
  std::vector<StepSeen> cases;
  const std::string parts =
      R"(["g 0 Comment on part Idle","rect 0 Comment on part Busy","text 0 Comment on part Done"])";
  const std::string inert = R"({"ran":[],"scripts":0,"handlers":0,"outside":0,"styles_kept_inside":true})";
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"page_parts_" + width, parts});
    cases.push_back({"page_id_part_" + width,
                     R"({"heading":"New conversation on part Busy","anchor":{"type":"node","key":"busy"},)"
                     R"("page":"at-)" + width + R"(","diagram":"states.svg","marked":true})"});
    cases.push_back({"page_text_part_by_keyboard_" + width,
                     R"({"reached":"Comment on part Done","heading":"New conversation on part Done",)"
                     R"("anchor":{"type":"node","key":"text:Done"},"marked":true})"});
    cases.push_back({"page_agent_part_" + width, R"({"marked":true,"lit":true,"in_view":true})"});
    cases.push_back({"page_inert_" + width, inert});
    cases.push_back({"own_whole_" + width,
                     R"({"button":"Comment","heading":"New conversation on this picture","context":[{"diagram":"own-)" +
                         width + R"(.svg"}],"refs":0})"});
    cases.push_back({"own_parts_" + width, parts});
    cases.push_back({"own_group_part_" + width,
                     R"({"heading":"New conversation on part Idle","anchor":{"type":"node","key":"idle"},)"
                     R"("page":false,"diagram":false,"marked":true})"});
    cases.push_back({"own_agent_part_" + width, R"({"marked":true,"lit":true,"in_view":true})"});
    cases.push_back({"own_inert_" + width, inert});
  }
  expect_steps(seen, cases);
  // What the browser asked of the outside server: only the probes each step made itself
  // after the picture stood, which show that a request of the picture's would have come.
  const std::vector<std::string> probes = {"/after-page-1400", "/after-own-1400", "/after-page-900",
                                           "/after-own-900",   "/after-page-390", "/after-own-390"};
  EXPECT_EQ(fixture.asked(), probes);
}

// What a picture can hold that would run or fetch, one piece a line: "{o}" is the outside
// server, "{n}" a number of the picture's own.
const std::vector<std::string> traps = {
    R"t(<script>window.ranScript = true;</script>)t",
    R"t(<image href="{o}/image.png" width="5" height="5"/>)t",
    R"t(<image xlink:href="{o}/xlink.png" width="5" height="5"/>)t",
    R"t(<use href="{o}/use.svg#a"/>)t",
    R"t(<filter id="f{n}"><feImage href="{o}/feimage.png"/></filter><rect filter="url(#f{n})" width="5" height="5"/>)t",
    R"t(<rect width="5" height="5" style="fill: url({o}/style-fill.svg#g)"/>)t",
    R"t(<rect width="5" height="5" fill="url({o}/fill.svg#g)"/>)t",
    R"t(<rect width="5" height="5" style="background-image: \75 rl({o}/escaped.png)"/>)t",
    R"t(<style>@import "{o}/import.css"; rect { background-image: url("{o}/sheet.png") } @font-face { font-family: f{n}; src: url({o}/font.woff) } text { font-family: f{n} }</style>)t",
    R"t(<style>@media screen { g { background: url('{o}/media.png') } }</style>)t",
    R"t(<foreignObject width="50" height="50"><div xmlns="http://www.w3.org/1999/xhtml"><img src="{o}/html.png"/><iframe src="{o}/frame.html"></iframe><link rel="stylesheet" href="{o}/link.css"/><video poster="{o}/poster.png"></video><object data="{o}/object.svg"></object><embed src="{o}/embed.svg"/><input type="image" src="{o}/input.png"/><img srcset="{o}/srcset.png 2x"/><p style="background: url({o}/html-style.png)">words</p></div></foreignObject>)t",
    R"t(<a href="{o}/link.html"><text x="5" y="5">a link</text></a>)t",
    R"t(<a xlink:href="javascript:window.ranLink = true"><text x="5" y="15">a script link</text></a>)t",
    R"t(<image width="5" height="5"><animate attributeName="href" values="{o}/animated.png" dur="1s"/></image>)t",
    R"t(<rect width="5" height="5"><set attributeName="onclick" to="window.ranSet = true"/></rect>)t",
    R"t(<rect width="5" height="5" fill="red"><animate attributeName="fill" values="url({o}/animated-fill.svg#g)" dur="1s"/></rect>)t",
    R"t(<rect width="5" height="5" onmouseover="window.ranHandler = true" onload="window.ranHandler = true"/>)t",
    R"t(<mask id="m{n}"><image href="{o}/mask.png" width="5" height="5"/></mask><rect mask="url(#m{n})" width="5" height="5"/>)t",
    R"t(<rect width="5" height="5" cursor="url({o}/cursor.cur), auto"/>)t",
    R"t(<rect width="5" height="5" style="filter: url('{o}/filter.svg#x')"/>)t",
    R"t(<rect width="5" height="5" clip-path="url({o}/clip.svg#c)" marker-start="url({o}/marker.svg#m)"/>)t",
};

// What a piece can stand in: the picture itself, a group, a link, a nested picture, a
// symbol that is drawn where it is used.
const std::vector<std::pair<std::string, std::string>> wrappers = {
    {"", ""},
    {R"t(<g id="g{n}">)t", "</g>"},
    {"<a>", "</a>"},
    {R"t(<svg x="10" y="10" width="50" height="50">)t", "</svg>"},
    {R"t(<symbol id="s{n}">)t", R"t(</symbol><use href="#s{n}"/>)t"},
    {"<switch>", "</switch>"},
};

std::string filled(std::string text, const std::string& outside, int n) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"{o}", outside}, {"{n}", std::to_string(n)}}) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  }
  return text;
}

// Pictures of a few pieces each, each piece in a wrapper or two, drawn by one seed: the
// same pictures on every run.
std::vector<std::string> trap_pictures(const std::string& outside, int count) {
  std::mt19937 random(142857);
  std::vector<std::string> pictures;
  for (int picture = 0; picture < count; ++picture) {
    std::string body;
    const int pieces = 3 + int(random() % 4);
    for (int piece = 0; piece < pieces; ++piece) {
      const int n = picture * 100 + piece;
      std::string text = traps[random() % traps.size()];
      for (int depth = int(random() % 3); depth > 0; --depth) {
        const auto& [open, close] = wrappers[random() % wrappers.size()];
        text = open + text + close;
      }
      body += filled(text, outside, n) + "\n";
    }
    pictures.push_back(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="120" height="60">)"
                       "\n" + body + R"(<text id="t)" + std::to_string(picture) + R"(" x="60" y="40">picture )" +
                       std::to_string(picture) + "</text></svg>\n");
  }
  return pictures;
}

TEST(PicturePartsInTheBrowser, NoPictureOfATableOfTrapsRunsOrLoadsAnythingOfItsOwn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  PictureBook fixture;
  auto& [outside, server, book_folder] = fixture;
  const auto pictures = trap_pictures(outside.base(), 40);
  std::string page = "# Traps\n\n";
  for (std::size_t at = 0; at < pictures.size(); ++at) {
    const std::string name = "trap-" + std::to_string(at) + ".svg";
    zenip::testing::write_text(book_folder / name, pictures[at]);
    page += "![Trap " + std::to_string(at) + "](" + name + ")\n\n";
  }
  zenip::testing::write_text(book_folder / "traps.md", page);
  const std::string book = server.open(book_folder, "traps");

  auto seen = run_browser_script("picture_traps.mjs", {server.url, book, outside.base(), std::to_string(pictures.size())});
  expect_steps(seen, {{"traps", R"({"drawn":40,"parts":40,"ran":[],"kept":[]})"}});
  EXPECT_EQ(fixture.asked(), std::vector<std::string>{"/after"});
}

}  // namespace
}  // namespace zenip::web::testing
