// Bounded, seeded random inputs for every reader: none may crash, hang or give an
// outline that breaks its invariants, whatever it is fed. Inputs mix the readers'
// own syntax with random bytes and mutations of the fixture diagrams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "format/mermaid/class_diagram.hpp"
#include "format/mermaid/flowchart.hpp"
#include "format/mermaid/mermaid.hpp"
#include "format/mermaid/sequence.hpp"
#include "format/outline.hpp"
#include "format/svg/svg.hpp"
#include "outline_text.hpp"

namespace zenip::format {
namespace {

constexpr int rounds = 3000;

// Binary mode keeps carriage returns and other bytes as they are on disk. A file that can't be
// opened gives an empty string and no error, and the fuzzing then goes on with that empty seed.
std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZENIP_FIXTURES_DIR) / "format" / name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Makes one input per call, with equal chances from tokens, from an altered fixture or from raw
// bytes. One engine serves all draws, so an added or moved draw changes every input after it, even
// with the same seed.
class InputMaker {
 public:
  InputMaker(std::uint32_t seed, std::vector<std::string> tokens, std::vector<std::string> seeds)
      : random_(seed), tokens_(std::move(tokens)), seeds_(std::move(seeds)) {}

  std::string next() {
    switch (pick(3)) {
      case 0: return from_tokens();
      case 1: return mutate(seeds_[pick(seeds_.size())]);
      default: return random_bytes();
    }
  }

 private:
  // Gives 0 to n - 1, so n must not be 0: the unsigned n - 1 would wrap round to the largest value
  // and the result could index past the end. The standard leaves the distribution's algorithm
  // open, so another standard library may make other inputs from the same seed.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::string from_tokens() {
    std::string out;
    // The count, 0 to 59, is drawn once at the start; in the loop condition it would be drawn anew
    // at each step.
    for (std::size_t i = 0, n = pick(60); i < n; ++i) out += tokens_[pick(tokens_.size())];
    return out;
  }

  std::string random_bytes() {
    std::string out(pick(200), '\0');
    for (char& c : out) c = static_cast<char>(pick(256));
    return out;
  }

  std::string mutate(std::string text) {
    // Makes 1 to 8 edits, but stops as soon as an erase has emptied the text, because no position
    // can be picked in an empty string.
    for (std::size_t i = 0, n = 1 + pick(8); i < n && !text.empty(); ++i) {
      auto at = pick(text.size());
      switch (pick(4)) {
        // The length may reach past the end, since erase stops at the end of the string. A length
        // of 0 changes nothing.
        case 0: text.erase(at, pick(10)); break;
        case 1: text.insert(at, tokens_[pick(tokens_.size())]); break;
        case 2: text[at] = static_cast<char>(pick(256)); break;
        // Copies a piece of up to 19 bytes to another place, which repeats or nests syntax. substr
        // returns a new string, so the insert doesn't read from the text it is changing.
        default: text.insert(at, text.substr(pick(text.size()), pick(20))); break;
      }
    }
    return text;
  }

  std::mt19937 random_;
  std::vector<std::string> tokens_;
  std::vector<std::string> seeds_;
};

const std::vector<std::string> mermaid_tokens = {
    "\n", "\r\n", " ", "  ", ";", ":", ":::", "%%", "---\n", "\"", "`", "|", "&", "@", "{", "}", "(", ")", "[",
    "]", "((", "))", "[(", "{{", ">", "<", "-->", "---", "-.", ".->", "==>", "==", "~~~", "<-->", "o--o", "x--x",
    "--o", "--x", "->>", "-->>", "-)", "--)", "-x", "<<-->>", "<|--", "--|>", "..|>", "*--", "o--", "..",
    "--", "-", ".", "=", "~", "o", "x", "A", "B", "my-node", "Zoo", "é", "\xe2\x80\x83", "\xff", "\x01",
    "flowchart TD", "graph", "sequenceDiagram", "classDiagram", "stateDiagram-v2", "subgraph", "end", "box",
    "alt", "else", "loop", "participant", "actor", "as", "create", "class", "namespace ", "<<", ">>",
    "classDef", "%% legend node", "%% legend line", "%% legend class", "dotted", "title:", "nowrap:"};

// Runs one reader over many inputs. `read` takes the text and returns a new outline, so nothing is
// carried from one round to the next and a failure depends on its own text alone.
template <class Read>
void fuzz_reader(std::uint32_t seed, const std::vector<std::string>& seeds, Read read) {
  InputMaker maker(seed, mermaid_tokens, seeds);
  for (int i = 0; i < rounds; ++i) {
    auto text = maker.next();
    auto outline = read(text);
    // The highest line an outline may name. It is at least 1, also for an empty text.
    auto lines = static_cast<std::uint32_t>(std::max<std::size_t>(split_lines(text).size(), 1));
    SCOPED_TRACE(text);
    test::expect_sound(outline, lines);
    // Stops at the first bad input. The trace above prints that input with the failure, and later
    // rounds would only bury it.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(FuzzReaders, Flowchart) {
  fuzz_reader(1, {fixture("flowchart.mmd")}, [](const std::string& text) {
    model::DiagramOutline outline;
    mermaid::parse_flowchart(outline, text);
    return outline;
  });
}

TEST(FuzzReaders, Sequence) {
  fuzz_reader(2, {fixture("sequence.mmd")}, [](const std::string& text) {
    model::DiagramOutline outline;
    mermaid::parse_sequence_diagram(outline, text);
    return outline;
  });
}

// The state fixture is a seed here too, though the kind stays `class`, so state syntax is also
// read under the rules for class diagrams.
TEST(FuzzReaders, Class) {
  fuzz_reader(3, {fixture("class.mmd"), fixture("state.mmd")}, [](const std::string& text) {
    model::DiagramOutline outline;
    outline.kind = "class";
    mermaid::parse_class_diagram(outline, text);
    return outline;
  });
}

// Goes through the entry point that finds the kind of diagram itself, so mutated headers can send
// a text to a different reader than its seed.
TEST(FuzzReaders, MermaidPrepare) {
  fuzz_reader(4, {fixture("flowchart.mmd"), fixture("sequence.mmd"), fixture("class.mmd")},
              [](const std::string& text) { return mermaid::prepare_mermaid(text); });
}

// Has its own loop instead of using `fuzz_reader`, because lines are counted differently for XML
// and two more functions are tried on the same text.
TEST(FuzzReaders, Svg) {
  const std::vector<std::string> tokens = {
      "<svg>", "</svg>", "<g id=\"a\">", "<g data-zenip-part=\"p\">", "</g>", "<text>", "</text>", "<title>",
      "</title>", "<defs>", "</defs>", "<rect id=\"r\"/>", "<rect/>", " aria-label=\"x\"", "&amp;", "&#x41;",
      "<![CDATA[x]]>", "<!-- c -->", "<?pi x?>", "<!DOCTYPE svg>", "<!ENTITY a \"b\">", "&a;", "\n", "é",
      "words ", "\"", "<", ">", "/", "=", "xmlns:s=\"u\"", "<s:g s:id=\"q\">", "</s:g>", "<figcaption>",
      "</figcaption>", "</figure>"};
  InputMaker maker(5, tokens, {fixture("picture.svg"), fixture("broken.svg")});
  for (int i = 0; i < rounds; ++i) {
    auto text = maker.next();
    SCOPED_TRACE(text);
    auto outline = svg::mark_svg_parts(text);
    // XML counts a carriage return alone as a line break too.
    std::uint32_t lines = 1;
    // A carriage return counts only when no newline follows, so the pair counts once, by its
    // newline: `a\r\nb\rc` has 3 lines.
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) ++lines;
    }
    test::expect_sound(outline, lines);
    auto outcome = svg::check_svg(text);
    // The check and the outline must agree: the check passes exactly when marking the parts left
    // no diagnostics.
    EXPECT_EQ(std::holds_alternative<CheckPassed>(outcome), outline.diagnostics.empty());
    // Each figure found must be a whole `svg` element from opening to closing tag, even when the
    // text around it is broken. Finding none is fine.
    for (const auto& figure : svg::split_svg_figures(text)) {
      EXPECT_TRUE(figure.svg.starts_with("<svg"));
      EXPECT_TRUE(figure.svg.ends_with("</svg>"));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace zenip::format
