/*
 * Runs parse_sequence_diagram on short diagrams and compares the nodes, edges and diagnostics in
 * their text forms. Each row starts from a fresh outline, so rows do not affect one another. The
 * expected texts show that a message is kept twice: as an edge, and as a member of the sender's
 * node. The receiver only gains a node from it.
 */
#include <gtest/gtest.h>

#include "format/mermaid/sequence.hpp"
#include "outline_text.hpp"

namespace zenip::format::mermaid {
namespace {

struct SequenceCase {
  std::string text;
  std::string nodes;
  std::string edges;
  // A row that leaves this out still checks something: the reader must report nothing.
  std::string diagnostics = "";
};

void expect_sequence(const std::vector<SequenceCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    model::DiagramOutline outline;
    parse_sequence_diagram(outline, c.text);
    EXPECT_EQ(test::nodes_text(outline), c.nodes);
    EXPECT_EQ(test::edges_text(outline), c.edges);
    EXPECT_EQ(test::diagnostics_text(outline), c.diagnostics);
  }
}

// A missing `:` gives an error but keeps the message, while a `:` with nothing after it gives no
// error and no label. The `+` and `-` before a receiver, the `wrap:` and `nowrap:` prefixes and an
// `@{ x }` after a name do not reach the outline.
TEST(SequenceReader, Messages) {
  expect_sequence({
      {"sequenceDiagram\nAlice->>Bob: Hello", "Alice@2 [->> Bob: Hello], Bob@2", "Alice call Bob |Hello| @2"},
      {"Alice->>Bob", "Alice@1 [->> Bob], Bob@1", "Alice call Bob @1",
       "E the message to `Bob` has no text, and mermaid wants a `:` even for an empty one@1"},
      {"Alice->>Bob:", "Alice@1 [->> Bob], Bob@1", "Alice call Bob @1"},
      {"Alice->>+Bob: hi\nBob-->>-Alice: ok", "Alice@1 [->> Bob: hi], Bob@1 [-->> Alice: ok]",
       "Alice call Bob |hi| @1, Bob reply Alice |ok| @2"},
      {"A->>B: nowrap: hi\nA->>B: wrap:there", "A@1 [->> B: hi; ->> B: there], B@1",
       "A call B |hi| @1, A call B |there| @2"},
      {"A->>B@{ x }: hi", "A@1 [->> B: hi], B@1", "A call B |hi| @1"},
      // Leftmost arrow wins: my, `-x`, and a receiver that fails the name check.
      {"my-x->>B: hi", "", ""},
      {": hi", "", ""},
      {"A->>B, C: hi", "", ""},
      // Two messages on one line; a `;` inside a text leaves a statement of its own.
      {"A->>B: one; B->>A: two", "A@1 [->> B: one], B@1 [->> A: two]", "A call B |one| @1, B call A |two| @1"},
      {"A->>B: a;b c", "A@1 [->> B: a], B@1", "A call B |a| @1",
       "E the `;` ends the statement, and mermaid cannot read the `b c` that follows it as one of its own. Drop "
       "the semicolon@1"},
      {"sequenceDiagram anything A->>B: x", "", ""},
  });
}

// Arrows contain one another, so the reader must take the longest that fits. Reading `->>` out of
// `A-->>B` would leave a sender `A-` and turn a reply into a call.
TEST(SequenceReader, ArrowTable) {
  expect_sequence({
      {"A<<-->>B: x", "A@1 [<<-->> B: x], B@1", "A bidirectional-dotted B |x| @1"},
      {"A<<->>B: x", "A@1 [<<->> B: x], B@1", "A bidirectional B |x| @1"},
      {"A-->>B: x", "A@1 [-->> B: x], B@1", "A reply B |x| @1"},
      {"A->>B: x", "A@1 [->> B: x], B@1", "A call B |x| @1"},
      {"A--)B: x", "A@1 [--) B: x], B@1", "A async-reply B |x| @1"},
      {"A-)B: x", "A@1 [-) B: x], B@1", "A async B |x| @1"},
      {"A--xB: x", "A@1 [--x B: x], B@1", "A lost-reply B |x| @1"},
      {"A-xB: x", "A@1 [-x B: x], B@1", "A lost B |x| @1"},
      {"A-->B: x", "A@1 [--> B: x], B@1", "A dotted-line B |x| @1"},
      {"A->B: x", "A@1 [-> B: x], B@1", "A line B |x| @1"},
  });
}

TEST(SequenceReader, Participants) {
  expect_sequence({
      {"participant A as Alice", "A=Alice@1", ""},
      {"PARTICIPANT A AS Alice", "A=Alice@1", ""},
      {"participant A as Alice\nparticipant A as Al", "A=Al@1", ""},
      {"participant Big Name", "Big Name@1", ""},
      {"participant A@{ \"type\": \"database\" }", "A@1", ""},
      {"participant", "", ""},
      {"A->>B: x\nactor B", "A@1 [->> B: x], B<actor>@1", "A call B |x| @1"},
      {"create participant C\ndestroy C\nnote over C: hi\nactivate C\nautonumber\ntitle Talk", "C@1", ""},
      {"box Team\nparticipant A\nend\nparticipant B", "A{Team}@2, B@4", ""},
      {"A->>B: x\nbox Team\nparticipant B\nend", "A@1 [->> B: x], B@1", "A call B |x| @1"},
  });
}

TEST(SequenceReader, Blocks) {
  expect_sequence({
      {"alt ok\nA->>B: x\nelse no\nA->>B: y\nend", "A@2 [->> B: x; ->> B: y], B@2",
       "A call B |x| @2, A call B |y| @4"},
      {"alt ok\nA->>B: x", "A@2 [->> B: x], B@2", "A call B |x| @2", "E unclosed `alt` block, an `end` is missing@1"},
      {"loop\nend\nend", "", "", "E an `end` without a block to close@3"},
      {"box\nloop\n", "", "",
       "E unclosed `box` block, an `end` is missing@1; E unclosed `loop` block, an `end` is missing@2"},
      {"par_over A\nend", "", ""},
  });
}

}  // namespace
}  // namespace zenip::format::mermaid
