// Drawing figma blocks from the export beside the page and the pulled file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "core/base64.hpp"
#include "core/json.hpp"
#include "figma/block.hpp"
#include "figma_fixture.hpp"

namespace zenip::figma {
namespace {

using FigmaRender = testing::FigmaHome;

model::PluginRender block_of(std::string source) {
  model::PluginRender block;
  block.plugin = "figma";
  block.lang = "figma";
  block.source = std::move(source);
  return block;
}

// Takes only the texts, in the order they were reported, so that comparing them also checks for
// missing, extra or misplaced messages.
std::vector<std::string> messages(const model::PluginRender& block) {
  std::vector<std::string> out;
  for (const auto& d : block.diagnostics) out.push_back(d.message);
  return out;
}

TEST_F(FigmaRender, TheFixtureBlockDrawsWithItsTokensModesStylesAndFonts) {
  // Each line exercises one path. No `file:` is given, so the file key comes from the node link,
  // whose `1-2` becomes the id `1:2`. `dark` finds the mode `Dark` regardless of case. The last
  // two lines are wrong on purpose; they produce messages but do not stop the drawing.
  auto block = block_of(
      "src: html/card.html\nnode: https://www.figma.com/design/AbC123/Kit?node-id=1-2\ntheme: dark\nnonsense: x\noops\n");
  render_figma_block(block, {book(), book()}, {}, files);
  ASSERT_TRUE(block.html);
  EXPECT_NE(block.html->find("src=\"data:image/svg+xml;base64," +
                             base64::encode("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") + "\" alt=\"icon\">"),
            std::string::npos)
      << *block.html;
  ASSERT_TRUE(block.data);
  const auto& data = block.data->as_object();
  // Comparing the keys as a list fixes their order as well as their presence.
  std::vector<std::string> keys;
  for (const auto& member : data) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"src", "width", "file", "node", "modes", "background", "tokens",
                                            "textStyles", "fonts"}));
  EXPECT_EQ(json::to_compact(data.at("width")), "393");
  EXPECT_EQ(json::to_compact(data.at("file")), R"({"key":"AbC123","name":"Kit"})");
  EXPECT_EQ(json::to_compact(data.at("node")), R"({"file":"AbC123","id":"1:2"})");
  EXPECT_EQ(json::to_compact(data.at("modes")), R"([{"collection":"Theme","mode":"Dark"}])");
  EXPECT_EQ(json::to_compact(data.at("background")), R"("#ff8000")");
  const auto& tokens = data.at("tokens").as_object();
  EXPECT_EQ(tokens.at("--color-primary").at("value").as_string(), "#ff8000");
  EXPECT_EQ(tokens.at("--color/overlay").at("value").as_string(), "rgba(255, 128, 0, 0.25)");
  EXPECT_EQ(tokens.at("--space/gap").at("value").as_string(), "1.235px");
  // The value is the number to be used in CSS, while the shown text is the name a reader knows,
  // `Semi Bold`.
  EXPECT_EQ(tokens.at("--font/weight").at("value").as_string(), "600");
  EXPECT_EQ(tokens.at("--font/weight").at("shown").as_string(), "Semi Bold");
  EXPECT_EQ(json::to_compact(tokens.at("--color-primary")),
            R"({"name":"color/primary","collection":"Theme","mode":"Dark","kind":"color","value":"#ff8000",)"
            R"("shown":"#ff8000","scopes":["ALL_FILLS"],"description":"Brand"})");
  std::vector<std::string> token_names;
  for (const auto& member : tokens) token_names.emplace_back(member.key());
  // The tokens come in byte order, which puts `-` before `/`. The unknown `--missing/one` is not
  // among them; it only leads to a message.
  EXPECT_EQ(token_names, (std::vector<std::string>{"--color-primary", "--color/overlay", "--font/size",
                                                   "--font/weight", "--space/gap"}));
  const auto& styles = data.at("textStyles").as_array();
  ASSERT_EQ(styles.size(), 1u);
  // Properties that the style does not set are written as null, not left out, so the set of
  // members stays the same.
  EXPECT_EQ(json::to_compact(styles[0]),
            R"({"name":"Body","node":"5:1","family":"Inter","weight":400.0,"size":16.0,"lineHeight":"150%",)"
            R"("letterSpacing":null,"paragraphSpacing":null,"textCase":null,"variables":{"fontSize":"font/size"}})");
  EXPECT_EQ(json::to_compact(data.at("fonts")),
            R"([{"family":"Inter","url":"/api/figma/AbC123/font/0","settings":"\"opsz\" 16","transform":null}])");
  // Problems in the lines of the block come first, then the tokens, then the fonts. A line without
  // a colon is reported before the unknown collection, although it stands below it.
  EXPECT_EQ(messages(block),
            (std::vector<std::string>{
                "`oops` is no `key: value`",
                "`nonsense` is no collection of the Figma file; with modes to pick: Theme",
                "a token is not in the variables of Kit: --missing/one",
                "the font file of Missing is missing: /nonexistent/Missing.ttf",
            }));
  // Lines count from one within the block's source. The missing token comes from the export and
  // not from a line of the block, so its message has no line number.
  EXPECT_EQ(block.diagnostics[0].line, 5u);
  EXPECT_EQ(block.diagnostics[1].line, 4u);
  EXPECT_FALSE(block.diagnostics[2].line);
}

// Each case must leave the block without HTML and data, and with exactly one message, an error.
TEST_F(FigmaRender, ExportsThatCannotBeReadGiveOnlyTheirError) {
  ::mkfifo((book() / "html" / "pipe.html").c_str(), 0600);
  // The single byte E9 is Latin-1 and not valid UTF-8, so this file exists but cannot be read as
  // text.
  fs::write_file_atomic(book() / "html" / "latin1.html", "caf\xE9");
  // This file really exists, so the refusal of `../outside.html` comes from leaving the book and
  // not from a missing file.
  fs::write_file_atomic(root_ / "outside.html", "<p>outside</p>");
  struct Case {
    std::string source;
    std::string message;
  };
  // The file cases share one wording, so the message does not tell whether a path outside the book
  // exists.
  const std::vector<Case> cases = {
      {"theme: dark\n", "`src:` names no export, the HTML file to show"},
      {"src: html/none.html\n", "html/none.html does not exist next to this page"},
      {"src: html/latin1.html\n", "html/latin1.html does not exist next to this page"},
      {"src: /etc/passwd\n", "/etc/passwd does not exist next to this page"},
      {"src: ../outside.html\n", "../outside.html does not exist next to this page"},
      {"src: html/pipe.html\n", "html/pipe.html does not exist next to this page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto block = block_of(c.source);
    // A FIFO must not hold the render: it runs beside a deadline.
    auto done = std::async(std::launch::async, [&] { render_figma_block(block, {book(), book()}, {}, files); });
    // Opening a pipe for reading normally waits for a writer, and here none ever comes. The block
    // is looked at only once the render has finished, because both threads use the same object.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(block.html);
    EXPECT_FALSE(block.data);
    EXPECT_EQ(messages(block), std::vector<std::string>{c.message});
    EXPECT_EQ(block.diagnostics[0].severity, model::Severity::error);
  }
}

// Pictures are found by the literal text `<img src="`: the tag in capitals and the one in single
// quotes stay as they are. So do web addresses, missing files and paths that leave the book. The
// page lies two folders deep, so `../../../secret.png` points at the existing file beside the
// book.
TEST_F(FigmaRender, OnlyLocalPicturesInsideTheBookAreInlined) {
  stdfs::create_directories(book() / "html" / "m2");
  // The suffix in capitals still gives `image/png`, while the file without a suffix is sent as
  // `application/octet-stream`.
  fs::write_file_atomic(book() / "html" / "m2" / "icon.PNG", "png");
  fs::write_file_atomic(book() / "html" / "m2" / "raw", "raw");
  fs::write_file_atomic(root_ / "secret.png", "secret");
  fs::write_file_atomic(book() / "html" / "m2" / "c.html",
                        "<img src=\"icon.PNG\" width=2><img src=\"raw\"><IMG src=\"icon.PNG\">"
                        "<img src='icon.PNG'><img src=\"https://x/y.png\"><img src=\"missing.png\">"
                        "<img src=\"../../../secret.png\"><img src=\"/etc/passwd\"><img src=\"icon.PNG\"");
  auto block = block_of("src: html/m2/c.html\nfile: AbC123\n");
  render_figma_block(block, {book(), book()}, {}, files);
  ASSERT_TRUE(block.html);
  // The text around a replaced address is carried over unchanged, including the width attribute
  // and the last tag, which has no closing bracket.
  EXPECT_EQ(*block.html,
            "<img src=\"data:image/png;base64," + base64::encode("png") + "\" width=2>"
            "<img src=\"data:application/octet-stream;base64," + base64::encode("raw") + "\">"
            "<IMG src=\"icon.PNG\"><img src='icon.PNG'><img src=\"https://x/y.png\"><img src=\"missing.png\">"
            "<img src=\"../../../secret.png\"><img src=\"/etc/passwd\">"
            "<img src=\"data:image/png;base64," + base64::encode("png") + "\"");
}

TEST_F(FigmaRender, WithoutANamedFileOnlyASinglePulledFileIsTaken) {
  auto block = block_of("src: html/card.html\n");
  render_figma_block(block, {book(), book()}, {}, files);
  EXPECT_EQ(block.data->at("file").at("key").as_string(), "AbC123");

  // A second pulled file makes the choice ambiguous. No file is guessed: the file is null and the
  // tokens are empty, but the export is still drawn. The `px` after the width is dropped, giving
  // the number 357.
  stdfs::copy(pulled(), home_ / "figma" / "Other1", stdfs::copy_options::recursive);
  block = block_of("src: html/card.html\nwidth: 357px\n");
  render_figma_block(block, {book(), book()}, {}, files);
  EXPECT_EQ(json::to_compact(block.data->at("file")), "null");
  EXPECT_EQ(json::to_compact(block.data->at("width")), "357");
  EXPECT_EQ(json::to_compact(block.data->at("tokens")), "{}");
  EXPECT_EQ(messages(block), std::vector<std::string>{
                                 "no Figma file for the tokens: name one with `file:` or in `[figma]` of zenip.toml, "
                                 "after `zenip figma pull <file key>`"});
  EXPECT_TRUE(block.html);

  block = block_of("src: html/card.html\nfile: Nope\nnode: not a link\n");
  // The `file:` line of the block goes before the settings of the book. Although the settings name
  // a pulled file, `Nope` is used and reported, with no fallback.
  render_figma_block(block, {book(), book()}, book::BookSettings{"AbC123", {}}, files);
  EXPECT_EQ(messages(block),
            (std::vector<std::string>{"the variables of Figma file Nope are not pulled yet: zenip figma pull Nope",
                                      "`node:` is no link to a Figma node"}));
}

TEST_F(FigmaRender, LaterSourcesOfModesWinAndUnknownModesWarn) {
  // The key matches the collection `Theme` despite its capitals. The block would override the
  // book's settings, but `Sepia` is no mode of the collection, so `Dark` from the settings stays
  // in force and the message lists the modes there are.
  auto block = block_of("src: html/card.html\nfile: AbC123\nTHEME: Sepia\n");
  render_figma_block(block, {book(), book()}, book::BookSettings{std::nullopt, {{"Theme", "Dark"}}}, files);
  EXPECT_EQ(json::to_compact(block.data->at("modes")), R"([{"collection":"Theme","mode":"Dark"}])");
  EXPECT_EQ(messages(block).front(), "Theme has no mode `Sepia`, only Light, Dark");
}

}  // namespace
}  // namespace zenip::figma
