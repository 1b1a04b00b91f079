// Raw HTML and addresses in pages: what the allow-list keeps and drops.
#include <gtest/gtest.h>

#include "render/html_safety.hpp"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "render/html_writer.hpp"
#include "render/markdown_events.hpp"

namespace zenip::render {
namespace {

TEST(HtmlSafety, Addresses) {
  struct Case {
    std::string address;
    bool picture;
    bool safe;
  };
  const std::vector<Case> cases = {
      {"https://example.com/a", false, true},
      {"HTTP://example.com", false, true},
      {"mailto:a@b.c", false, true},
      {"relative/path.png", false, true},
      {"#fragment", false, true},
      {"?q=1", false, true},
      {"a b:c", false, true},  // no scheme: a relative path
      {"javascript:alert(1)", false, false},
      {"JavaScript:alert(1)", false, false},
      {"javascript://%0aalert(1)", false, false},
      {" \x01javascript:alert(1)", false, false},
      {"java\tscript:alert(1)", false, false},
      {"java\nscript:alert(1)", false, false},
      {"vbscript:x", false, false},
      {"file:///etc/passwd", false, false},
      {"data:image/png;base64,AAAA", true, true},
      {"data:image/png;base64,AAAA", false, false},
      {"data:text/html,<script>", true, false},
      {"irc://host", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_address(c.address, c.picture), c.safe) << c.address;
}

TEST(HtmlSafety, RawHtml) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<div class=\"a\">x</div>", "<div class=\"a\">x</div>"},
      {"<DIV CLASS=\"a\">x</DIV>", "<DIV CLASS=\"a\">x</DIV>"},
      {"<script>alert(1)</script>after", "after"},
      {"<SCRIPT type=x>alert(1)</ScRiPt >after", "after"},
      {"<style>body{}</style>", ""},
      {"<iframe src=\"https://e.com\"></iframe>", ""},
      {"<object data=x></object><embed src=x>", ""},
      {"<form action=\"/x\"><input name=a><button>go</button><select><option>1</option></select><textarea>t</textarea></form>",
       "go1"},
      {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"jav&#x61;script:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"javascript&colon;alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"java&Tab;script:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"&ouml;.html\">x</a>", "<a href=\"&ouml;.html\">x</a>"},
      {"<a href='https://e.com' onclick='x()'>y</a>", "<a href='https://e.com'>y</a>"},
      {"<img src=x onerror=alert(1)>", "<img src=x>"},
      {"<img/src=x/onerror=alert(1)>", "<img/src=x/onerror=alert(1)>"},  // one attribute: src
      {"<img src=\"data:image/png;base64,AA\">", "<img src=\"data:image/png;base64,AA\">"},
      {"<a href=\"data:image/png;base64,AA\">x</a>", "<a>x</a>"},
      {"<b onmouseover=alert(1)>b</b>", "<b>b</b>"},
      {"<span style=\"color:red\">s</span>", "<span>s</span>"},
      {"<svg onload=alert(1)>", ""},
      {"<!-- zenip: id x -->", "<!-- zenip: id x -->"},
      {"<!-- open comment", "&lt;!-- open comment"},
      {"<img src=x onerror=alert(1)//", "&lt;img src=x onerror=alert(1)//"},
      {"a < b", "a < b"},
      {"<a title=\"x<b>y", "&lt;a title=\"x&lt;b>y"},  // open to the end: the rest is text
      {"<!-- a <b> ", "&lt;!-- a &lt;b> "},
      {"<base href=\"https://evil\"><meta http-equiv=refresh content=0><link rel=stylesheet href=x>", ""},
  };
  for (const auto& [in, out] : cases) {
    std::string got;
    append_safe_html(got, in);
    EXPECT_EQ(got, out) << in;
  }
}

// An element no browser gives a meaning stands as written, with its attributes but the
// few any element acts on; every name a browser knows and the allow-list does not name
// is still dropped.
TEST(HtmlSafety, UnknownElementsAreWrittenAsTheyStand) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<my-element data-x=\"1\">custom element text</my-element>",
       "<my-element data-x=\"1\">custom element text</my-element>"},
      {"<Listing number=\"2-1\" file-name=\"src/main.rs\">", "<Listing number=\"2-1\" file-name=\"src/main.rs\">"},
      {"</Listing>", "</Listing>"},
      {"<bab>b</bab><c2c/>", "<bab>b</bab><c2c/>"},
      {"<responsive-image src=\"foo.jpg\" />", "<responsive-image src=\"foo.jpg\" />"},
      {"<x-card onclick=\"steal()\" tabindex=\"1\" accesskey=\"k\" autofocus contenteditable popover is=\"x-y\" "
       "nonce=\"n\" xmlns=\"z\" xlink:href=\"y\" href=\"javascript:alert(1)\" style=\"width:5px;color:red\" "
       "title=\"t\" data-y=\"2\" hidden>card</x-card>",
       "<x-card style=\"width: 5px\" title=\"t\" data-y=\"2\" hidden>card</x-card>"},
      {"<x-link href=\"https://e.com\" src=\"javascript:x\">l</x-link>", "<x-link href=\"https://e.com\">l</x-link>"},
      {"<my-script><script>alert(1)</script></my-script>", "<my-script></my-script>"},
      // Known to the browser, so the allow-list decides (a data attribute means nothing
      // to it, on any element): dropped, their content kept.
      {"<div number=\"2\" data-x=\"1\">d</div>", "<div data-x=\"1\">d</div>"},
      {"<dialog open>x</dialog><marquee>m</marquee><template>t</template>", "xmt"},
      {"<image src=\"x\"><portal src=\"x\"></portal><permission type=\"camera\">", ""},
      {"<svg><animate attributeName=\"href\" to=\"javascript:alert(1)\"/><use href=\"#a\"/><set to=\"x\"/></svg>", ""},
      {"<math><maction actiontype=\"statusline\">m</maction><annotation-xml>a</annotation-xml></math>", "ma"},
  };
  for (const auto& [in, out] : cases) {
    std::string got;
    append_safe_html(got, in);
    EXPECT_EQ(got, out) << in;
  }
  EXPECT_EQ(html_ids("<my-note id=\"n1\">x</my-note><svg id=\"s\">"), std::vector<std::string>{"n1"});
}

// One rule on every element, known or not: what runs, loads or acts goes, and so does
// whatever the pages use for their own places (a block's key, a conversation's mark, the
// class of one of their controls); a data attribute of the page's own passes.
TEST(HtmlSafety, ThePagesOwnMarksPassOnNoElement) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<my-element data-block=\"raw4/1\" class=\"zc-toggle\">x</my-element>", "<my-element>x</my-element>"},
      {"<div data-block=\"raw4/1\" class=\"zc-toggle\">x</div>", "<div>x</div>"},
      {"<div data-a=\"b\">x</div>", "<div data-a=\"b\">x</div>"},
      {"<span data-thread=\"c1\" data-threads=\"c1 c2\" data-zenip-part=\"p\" data-note=\"n\">s</span>",
       "<span data-note=\"n\">s</span>"},
      {"<p class=\"lead zc-badge wide zq-form zp-main\">p</p>", "<p class=\"lead wide\">p</p>"},
      {"<x-card class='zc-mark a\"b' DATA-Block=\"k\" data-size=\"2\">c</x-card>",
       "<x-card class=\"a&quot;b\" data-size=\"2\">c</x-card>"},
      {"<td data-sort=\"1\" data-order=\"2\">t</td>", "<td data-order=\"2\">t</td>"},
      {"<b data->b</b>", "<b>b</b>"},
  };
  for (const auto& [in, out] : cases) {
    std::string got;
    append_safe_html(got, in);
    EXPECT_EQ(got, out) << in;
  }
}

// Every data attribute the pages and the server's HTML for them use is the pages' own:
// a name added to their sources without its place in the list would pass raw HTML.
TEST(HtmlSafety, EveryDataAttributeOfThePagesIsTheirOwn) {
  const std::filesystem::path root(ZENIP_SOURCE_DIR);
  const std::regex literal("data-([a-z][a-z0-9-]*[a-z0-9])");
  const std::regex dataset(R"re(dataset(?:\["([a-zA-Z0-9]+)"\]|\.([a-zA-Z0-9]+)))re");
  std::set<std::string> names;
  for (const char* folder : {"web/src", "src"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || !(extension == ".ts" || extension == ".css" || extension == ".cpp" || extension == ".hpp"))
        continue;
      if (entry.path().filename().string().starts_with("html_safety") || entry.path().filename() == "pages_own_marks.cpp")
        continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
      if (extension != ".ts") continue;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), dataset); it != std::sregex_iterator(); ++it) {
        std::string camel = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        std::string name;
        for (char c : camel) {
          if (c >= 'A' && c <= 'Z') name += std::string("-") + static_cast<char>(c - 'A' + 'a');
          else name += c;
        }
        names.insert(name);
      }
    }
  }
  ASSERT_GT(names.size(), 100u);
  for (const auto& name : names) {
    std::string got;
    append_safe_html(got, "<div data-" + name + "=\"x\"></div><my-element data-" + name + "=\"x\"></my-element>");
    EXPECT_EQ(got, "<div></div><my-element></my-element>") << "data-" << name << " is the pages' own";
  }
}

std::string page_html(std::string_view markdown) {
  auto parsed = parse_markdown(markdown);
  FootnoteNumbers numbers;
  std::string html;
  write_html(html, parsed.events(), numbers);
  return html;
}

// An element whose content goes with it, opened by one piece of raw HTML inside a
// paragraph and ended by a later one, takes the Markdown between them along, as a
// script of its own line does; what stands around it stays.
TEST(HtmlSafety, ContentThatGoesWithItsElementGoesAcrossPieces) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<svg><script>window.__pwn=8</script></svg> after\n", "<p> after</p>\n"},
      {"<script>window.__pwn=8</script>\n\nafter\n", "\n<p>after</p>\n"},
      {"a <b><style>*x* `y` [z](https://e.com)</style></b> c\n", "<p>a <b></b> c</p>\n"},
      {"*a <script>b* c</script> d\n", "<p><em>a </em> d</p>\n"},
      {"a <script>*b</script> c* d\n", "<p>a  c d</p>\n"},
      {"a <noscript>b\n\nc\n", "<p>a </p>\n<p>c</p>\n"},
      {"x <title>t</TITLE > y\n", "<p>x  y</p>\n"},
  };
  for (const auto& [markdown, html] : cases) EXPECT_EQ(page_html(markdown), html) << markdown;

  // Piece by piece: the state lasts from one piece to the next, until a block ends.
  SafeHtml raw;
  std::string out;
  raw.append(out, "<b>");
  raw.append(out, "<script>");
  EXPECT_TRUE(raw.dropping());
  raw.append(out, "<i>no</i>");
  raw.append(out, "still</Script><i>yes</i>");
  EXPECT_FALSE(raw.dropping());
  raw.append(out, "<style>");
  raw.end_block();
  raw.append(out, "</b>");
  EXPECT_EQ(out, "<b><i>yes</i></b>");
}

TEST(HtmlSafety, UnclosedTagsAreReadOnce) {
  std::string html;
  for (int i = 0; i < 50000; ++i) html += "<a x=\"";
  std::string got;
  append_safe_html(got, html);
  EXPECT_EQ(got.find('<'), std::string::npos);
}

// A srcset is kept only when every candidate is a safe picture address.
TEST(HtmlSafety, SrcsetCandidatesAreEachJudged) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<img srcset=\"a.png 1x, b.png 2x\" sizes=\"50vw\">", "<img srcset=\"a.png 1x, b.png 2x\" sizes=\"50vw\">"},
      {"<img srcset=\"a.png 1x, javascript:alert(1) 2x\">", "<img>"},
      {"<source srcset=\"data:image/png;base64,AA\" media=\"(min-width: 1px)\">",
       "<source srcset=\"data:image/png;base64,AA\" media=\"(min-width: 1px)\">"},
      {"<source srcset=\"data:text/html,x\">", "<source>"},
  };
  for (const auto& [html, kept] : cases) {
    std::string out;
    append_safe_html(out, html);
    EXPECT_EQ(out, kept) << html;
  }
}

// Picture addresses of img and source, in src and every srcset candidate, go through
// the map; other elements, other attributes and comments stay as written.
TEST(HtmlSafety, PictureAddressesAreMapped) {
  const PictureAddressMap map = [](std::string_view address) -> std::optional<std::string> {
    if (address.starts_with("http") || address.empty()) return std::nullopt;
    return "/api/file/d1/" + std::string(address);
  };
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"<img src=\"x.svg\" alt=\"a\">", "<img src=\"/api/file/d1/x.svg\" alt=\"a\">"},
      {"<IMG SRC=x.png />", "<IMG src=\"/api/file/d1/x.png\" />"},
      {"<img src='a&amp;b.png'>", "<img src=\"/api/file/d1/a&amp;b.png\">"},
      {"<source srcset=\"a.png, b.png 2x,https://e.com/c.png 3x\">",
       "<source srcset=\"/api/file/d1/a.png, /api/file/d1/b.png 2x, https://e.com/c.png 3x\">"},
      {"<img src=\"https://e.com/x.png\">", std::nullopt},
      {"<a href=\"x.md\">x</a><video src=\"v.mp4\"></video>", std::nullopt},
      {"<!-- <img src=\"x.png\"> -->", std::nullopt},
      {"text <img src=\"q\"\"", std::nullopt},
      {"<p>a</p>\n<img src=\"y.png\"> after", "<p>a</p>\n<img src=\"/api/file/d1/y.png\"> after"},
  };
  for (const auto& [html, mapped] : cases) EXPECT_EQ(map_picture_addresses(html, map), mapped) << html;
}

TEST(HtmlSafety, StylesKeepOnlySizePlaceAndSpacing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<img src=\"a.png\" style=\"width:50%\">", "<img src=\"a.png\" style=\"width: 50%\">"},
      {"<img style='display:block; margin: 0 auto;' src=a.png>", "<img style=\"display: block; margin: 0 auto\" src=a.png>"},
      {"<p style=\"TEXT-ALIGN:center;color:red\">x</p>", "<p style=\"text-align: center\">x</p>"},
      {"<div style=\"width:url(x);background:url(https://e.com/a.png)\">x</div>", "<div>x</div>"},
      {"<div style=\"width:expression(alert(1))\">x</div>", "<div>x</div>"},
      {"<div style=\"width:&#x75;rl(x)\">x</div>", "<div>x</div>"},
      {"<div style=\"width:50%\\;position:fixed\">x</div>", "<div>x</div>"},
      {"<span style=\"float:right\" onclick=\"x()\">s</span>", "<span style=\"float: right\">s</span>"},
  };
  for (const auto& [in, out] : cases) {
    std::string got;
    append_safe_html(got, in);
    EXPECT_EQ(got, out) << in;
  }
}

TEST(HtmlSafety, IdsAreWhatTheBrowserReaches) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"<a id=\"glossary\"></a>", {"glossary"}},
      {"<span id='mir_built'>x</span> and <a name=old>", {"mir_built", "old"}},
      {"<DIV ID=\"Upper\">", {"Upper"}},
      {"<span name=\"x\">", {}},               // a name reaches nothing but on an anchor
      {"<script id=\"s\"></script>", {}},      // dropped from the page
      {"<!-- <a id=\"hidden\"> -->", {}},      // a comment's tags are no elements
      {"<a id=\"\">", {}},
      {"<a title=\"id=no\" id=yes>", {"yes"}},
      {"<a id=\"open", {}},
  };
  for (const auto& [html, ids] : cases) EXPECT_EQ(html_ids(html), ids) << html;
}

}  // namespace
}  // namespace zenip::render
