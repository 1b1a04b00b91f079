// `diagram.save` and `diagram.rework` over POST /api/rpc with the real Mermaid
// checker: diagrams in page blocks and in files of their own, the check that refuses
// a broken picture, anchors following renamed nodes, and the rework request's text.
#include <gtest/gtest.h>

#include "model/conversations/comment.hpp"
#include "server/document_saves/saving.hpp"
#include "saving_fixture.hpp"

namespace zenip::server::document_saves::testing {
namespace {

// Sends diagram saves and rework requests to a server with an opened book, then compares the
// answer, the file's bytes and the events since a cursor taken beforehand. A save carries the text
// the human started from as `base` and the new text as `source`, and the server merges them with
// what the file holds by then. The two helpers go round the requests and work on the server's
// store itself: one plants a conversation on a diagram, the other reads back where it is anchored.
// Rework tests look at the message text built from the changes made by earlier saves.
class DiagramSave : public SavingFixture {
 protected:
  void add_thread(std::string id, std::string diagram, model::Anchor anchor) {
    // `store` lives until the method returns, so the lock is not held while a test sends its next
    // request, which needs the store as well.
    auto store = server_.state->lock_store();
    model::Comment thread;
    thread.id = std::move(id);
    thread.document_id = document_;
    model::Reference reference;
    reference.n = 1;
    // The page is fixed, so threads planted here suit tests whose book has a page `plan`.
    reference.page = "plan";
    reference.diagram = std::move(diagram);
    reference.anchor = std::move(anchor);
    thread.refs.push_back(std::move(reference));
    store->comments.push_back(std::move(thread));
  }
  // `thread` is the position in the store, 0 for the first one planted, and must name an existing
  // thread. The anchor is returned as a copy, so it can be used after the lock is gone.
  model::Anchor anchor_of(std::size_t thread) {
    auto store = server_.state->lock_store();
    return store->comments[thread].refs[0].anchor;
  }
};

// Both pictures contain a node `x`. A save or rename that reached the wrong block would therefore
// show up in `mermaid-2`.
const std::string diagram_page =
    "# Plan\n\n```mermaid\ngraph TD\n  x --> z\n```\n\n```mermaid\ngraph TD\n  x --> q\n```\n";
const std::string first_body = "graph TD\n  x --> z\n";

TEST_F(DiagramSave, WritesTheBlockAfterTheCheckAndRefusesABrokenPicture) {
  open_book({{"plan", diagram_page}});
  const auto since = cursor();
  const auto broken = error("diagram.save", {{"page", "plan"}, {"diagram", "mermaid-1"}, {"base", first_body},
                                             {"source", "graph TD\n  x -->\n  ((((\n"}});
  EXPECT_TRUE(broken.starts_with("the change would break the picture: ")) << broken;
  // The message has to go on after the fixed opening, with a reason for the refusal.
  EXPECT_GT(broken.size(), std::string("the change would break the picture: ").size());
  EXPECT_EQ(read_text(page_file("plan")), diagram_page);
  // A refused save leaves no event behind, just as it leaves the page alone.
  EXPECT_TRUE(event_kinds_since(since).empty());

  // The source has no final line feed, but the answer, the hash and the page have one: inside a
  // page the closing fence must start on a line of its own.
  const auto saved = result("diagram.save", {{"page", "plan"}, {"diagram", "mermaid-1"}, {"base", first_body},
                                             {"source", "graph TD\n  x --> y"}});
  EXPECT_EQ(str(saved.at("source")), "graph TD\n  x --> y\n");
  EXPECT_EQ(str(saved.at("hash")), text_hash("graph TD\n  x --> y\n"));
  EXPECT_EQ(read_text(page_file("plan")),
            "# Plan\n\n```mermaid\ngraph TD\n  x --> y\n```\n\n```mermaid\ngraph TD\n  x --> q\n```\n");
  // The cursor dates from before the refused save, so the single event covers both attempts.
  EXPECT_EQ(event_kinds_since(since), std::vector<std::string>{"diagram_edited"});
}

TEST_F(DiagramSave, Refusals) {
  open_book({{"plan", diagram_page}});
  struct Case {
    json::object params;
    std::string message;
  };
  // The rows go from a missing page to a missing diagram, then to unknown names. The last one has
  // an unknown document and no page either, and the document is what gets reported.
  const Case cases[] = {
      {{{"base", ""}, {"source", ""}}, "name the page that shows the diagram"},
      {{{"page", "plan"}, {"base", ""}, {"source", ""}}, "name the diagram on page `plan`"},
      {{{"page", "nope"}, {"diagram", "mermaid-1"}, {"base", ""}, {"source", ""}}, document_ + " has no page `nope`"},
      {{{"page", "plan"}, {"diagram", "mermaid-9"}, {"base", ""}, {"source", ""}},
       "page `plan` shows no diagram `mermaid-9`"},
      {{{"document", "d77"}, {"base", ""}, {"source", ""}}, "unknown document `d77`"},
  };
  for (const auto& c : cases) EXPECT_EQ(error("diagram.save", c.params), c.message);
  EXPECT_EQ(error("diagram.rework", {{"document", "d77"}}), "unknown document `d77`");
}

TEST_F(DiagramSave, RenamedNodesCarryTheirConversations) {
  open_book({{"plan", diagram_page}});
  add_thread("c1", "mermaid-1", model::AnchorNode{"x"});
  add_thread("c2", "mermaid-1", model::AnchorEdge{.from = "x", .to = "z"});
  add_thread("c3", "mermaid-2", model::AnchorNode{"x"});
  const auto since = cursor();
  // `renamed` tells the server that `x` became `y`; the source alone could also mean that one node
  // was removed and another added.
  result("diagram.save", {{"page", "plan"},
                          {"diagram", "mermaid-1"},
                          {"base", first_body},
                          {"source", "graph TD\n  y --> z\n"},
                          {"renamed", json::array{json::object{{"from", "x"}, {"to", "y"}}}}});
  EXPECT_EQ(std::get<model::AnchorNode>(anchor_of(0)).key, "y");
  EXPECT_EQ(std::get<model::AnchorEdge>(anchor_of(1)).from, "y");
  EXPECT_EQ(std::get<model::AnchorEdge>(anchor_of(1)).to, "z");
  // The third thread sits on `x` in the other picture, which was not saved, so its anchor stays.
  EXPECT_EQ(std::get<model::AnchorNode>(anchor_of(2)).key, "x");
  // Two threads moved, so two updates come before the edit itself; the untouched third thread adds
  // none.
  EXPECT_EQ(event_kinds_since(since), (std::vector<std::string>{"comment_updated", "comment_updated", "diagram_edited"}));
}

TEST_F(DiagramSave, DiagramFilesMergeAndKeepTheirBytes) {
  open_book({{"plan", "# Plan\n\n![Flow](flow.mmd)\n"}});
  const auto file = book() / "flow.mmd";
  write_text(file, "graph TD\n  a --> b\n  c --> d\n");
  const std::string base = "graph TD\n  a --> b\n  c --> d\n";
  // The id of a diagram shown from a file is taken from the page's answer rather than written out
  // here.
  const auto diagram = result("page.get", {{"page", "plan"}}).at_pointer("/diagrams/0/id");
  // Untouched since read: the file gets the source exactly, no final line feed added.
  const auto exact = result("diagram.save", {{"page", "plan"}, {"diagram", diagram}, {"base", base},
                                             {"source", "graph TD\n  a --> b\n  c --> d"}});
  EXPECT_EQ(read_text(file), "graph TD\n  a --> b\n  c --> d");
  EXPECT_EQ(str(exact.at("source")), "graph TD\n  a --> b\n  c --> d");
  // The agent changed the last line, the human the first arrow: both stay.
  write_text(file, "graph TD\n  a --> b\n  c --> e\n");
  // Against the base, the file differs in the last line (`d` to `e`) and the source in the arrow
  // (`b` to `B`). Each line changed on one side, so both changes are kept with 0 conflicts.
  const auto merged = result("diagram.save", {{"page", "plan"}, {"diagram", diagram}, {"base", base},
                                              {"source", "graph TD\n  a --> B\n  c --> d\n"}});
  EXPECT_EQ(read_text(file), "graph TD\n  a --> B\n  c --> e\n");
  EXPECT_EQ(merged.at("conflicts").to_number<int>(), 0);

  // A diagram document of its own: page and diagram are not looked at; a clash names
  // the file.
  const auto opened = call("document.open", json::object{{"path", file.string()}});
  const std::string single(opened.at_pointer("/result/id").as_string());
  write_text(file, "graph TD\n  a --> agent\n");
  const auto since = cursor();
  // Now base, file and source hold `b`, `agent` and `human` on the same line. That counts as one
  // conflict, and the human's line is the one written.
  const auto clash = result("diagram.save", {{"document", single},
                                             {"page", "ignored"},
                                             {"base", "graph TD\n  a --> b\n"},
                                             {"source", "graph TD\n  a --> human\n"}});
  EXPECT_EQ(clash.at("conflicts").to_number<int>(), 1);
  EXPECT_EQ(read_text(file), "graph TD\n  a --> human\n");
  const auto events = events_since(since, {"diagram_edited", "edit_conflict"});
  ASSERT_EQ(events.size(), 2u);
  // The document is the diagram file itself, so the edit event has no page to name.
  EXPECT_EQ(events[0].find("\"page\""), std::string::npos) << events[0];
  EXPECT_NE(events[1].find(R"("diagram":"flow.mmd")"), std::string::npos) << events[1];
}

// Opens the message when the request has no note; a note takes its place as "Rework: " and the
// note's text.
const std::string rework_opening = "Rework what I changed on this picture.\n\n";
const std::string rework_paragraph =
    "I changed this picture by hand. Work my changes into it the way you would have drawn them: line them up with "
    "their neighbours, use the picture's colours, lines and fonts, give every new part an id that says what it is, "
    "fix typos and remove leftovers. Keep what I meant, and do not undo my changes.";
const std::string nothing_changed = "\n\nNothing changed since your last version; look at the picture as a whole.";

TEST_F(DiagramSave, ReworkAsksTheAgentWithTheHumansDiff) {
  // The sizes pin the expected texts themselves, line feeds included: 38 characters and two line
  // feeds make 40. A space lost where the paragraph's literals join would stop the test here.
  ASSERT_EQ(rework_opening.size(), 40u);
  ASSERT_EQ(rework_paragraph.size(), 297u);
  ASSERT_EQ(nothing_changed.size(), 74u);
  open_book({{"plan", "# Plan\n\n![Flow](flow.mmd)\n"}});
  write_text(book() / "flow.mmd", "graph TD\n  a --> b\n");
  const auto flow = result("page.get", {{"page", "plan"}}).at_pointer("/diagrams/0/id");
  // Asked before any save, so there is no diff to show and the closing sentence stands in for it.
  const auto untouched = result("diagram.rework", {{"page", "plan"}, {"diagram", flow}});
  ASSERT_TRUE(untouched.is_object()) << json::to_compact(untouched);
  EXPECT_EQ(str(untouched.at_pointer("/body")), rework_opening + rework_paragraph + nothing_changed);
  EXPECT_EQ(untouched.at_pointer("/auto_resolve"), true);

  result("diagram.save",
         {{"page", "plan"}, {"diagram", flow}, {"base", "graph TD\n  a --> b\n"}, {"source", "graph TD\n  a --> c\n"}});
  // The note is trimmed before use. The diff compares with the text from before the save above, so
  // `a --> b` is removed and `a --> c` added.
  const auto changed = result("diagram.rework", {{"page", "plan"}, {"diagram", flow}, {"note", "  tidy up  "}});
  EXPECT_EQ(str(changed.at_pointer("/body")),
            "Rework: tidy up\n\n" + rework_paragraph +
                "\n\nChanged since your last version of `flow.mmd`:\n\n```diff\n graph TD\n-  a --> b\n+  a --> c\n```");
}

// A diagram in a page's own fence: its diff holds the page's fence lines, so the diff
// is fenced with a longer run of backticks, and a reader of the message sees one code
// block holding the whole diff.
TEST_F(DiagramSave, ReworkOfAPagesFenceKeepsTheWholeDiffInOneCodeBlock) {
  open_book({{"plan", diagram_page}});
  result("diagram.save",
         {{"page", "plan"}, {"diagram", "mermaid-1"}, {"base", first_body}, {"source", "graph TD\n  x --> y\n"}});
  const auto rework = result("diagram.rework", {{"page", "plan"}, {"diagram", "mermaid-1"}});
  // Context lines start with a space, so the page's own fence appears as " ```" and the blank line
  // after it as a single space. Markdown lets a closing fence be indented by up to three spaces,
  // so three backticks around the diff would end at that line.
  const std::string diff = " ```mermaid\n graph TD\n-  x --> z\n+  x --> y\n ```\n ";
  EXPECT_EQ(str(rework.at_pointer("/body")), rework_opening + rework_paragraph +
                                                 "\n\nChanged since your last version of `plan.md`:\n\n````diff\n" +
                                                 diff + "\n````");

  const std::string id = str(rework.at("id"));
  // The id of the rework answer serves as comment and as message, which asks for the
  // conversation's opening message.
  const auto rendered = call("message.render", json::object{{"comment", id}, {"message", id}});
  ASSERT_TRUE(rendered.as_object().contains("result")) << json::to_compact(rendered);
  std::vector<std::string> code_blocks;
  for (const auto& block : rendered.at_pointer("/result/blocks").as_array()) {
    const auto* html = block.as_object().if_contains("html");
    if (html != nullptr && html->as_string().starts_with("<pre")) code_blocks.emplace_back(html->as_string());
  }
  // Exactly one code block is expected, with the inner fence as plain text in it, `>` escaped and
  // the last line's single space kept.
  EXPECT_EQ(code_blocks, std::vector<std::string>{"<pre><code class=\"language-diff\"> ```mermaid\n graph TD\n"
                                                  "-  x --&gt; z\n+  x --&gt; y\n ```\n \n</code></pre>\n"})
      << json::to_compact(rendered);
}

}  // namespace
}  // namespace zenip::server::document_saves::testing
