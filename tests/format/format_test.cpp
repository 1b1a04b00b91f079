#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/record.hpp"
#include "format/format.hpp"
#include "outline_text.hpp"

namespace zenip::format {
namespace {

TEST(DiagramFormats, RegistryHoldsMermaidThenSvg) {
  auto registry = diagram_formats();
  ASSERT_EQ(registry.size(), 2u);
  EXPECT_EQ(registry[0]->id(), "mermaid");
  EXPECT_EQ(registry[1]->id(), "svg");
  // The lookup returns the registry's own pointer, not a new handler, and ids are matched by exact
  // case.
  EXPECT_EQ(format_by_id(registry, "mermaid"), registry[0]);
  EXPECT_EQ(format_by_id(registry, "svg"), registry[1]);
  EXPECT_EQ(format_by_id(registry, "Mermaid"), nullptr);
  EXPECT_EQ(format_by_id(registry, "SVG"), nullptr);
  EXPECT_EQ(format_by_id(registry, ""), nullptr);
}

// A diagram header scores 90 for Mermaid whatever the path says, and an extension alone scores 60.
// So Mermaid text in `picture.svg` goes to Mermaid, 90 against 60. SVG is scored by path only: SVG
// text with an empty path gets 0. When both scores are 0 the choice is Mermaid, the first entry,
// although ties above 0 go to the later one.
TEST(DiagramFormats, PicksByScore) {
  struct Case {
    std::string path;
    std::string text;
    int mermaid_score;
    int svg_score;
    std::string_view chosen;
  };
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"a\"/></svg>";
  const std::vector<Case> cases = {
      {"flow.mmd", "flowchart TD\nA-->B", 90, 0, "mermaid"},
      {"notes.mmd", "just words", 60, 0, "mermaid"},
      {"notes.MERMAID", "", 60, 0, "mermaid"},
      {"picture.svg", svg, 0, 60, "svg"},
      {"picture.svg", "%% comment\n\ngraph LR\nA-->B", 90, 60, "mermaid"},
      {"diagram.txt", "sequenceDiagram\nA->>B: x", 90, 0, "mermaid"},
      {"readme.txt", "no header", 0, 0, "mermaid"},
      {"", svg, 0, 0, "mermaid"},
      {"", "", 0, 0, "mermaid"},
      {".mmd", "no header", 0, 0, "mermaid"},
      {"x.SVG", "", 0, 60, "svg"},
      {"x.svg.bak", "", 0, 0, "mermaid"},
      {".svg", "", 0, 0, "mermaid"},
      {"dir/..", "", 0, 0, "mermaid"},
      {"dir/x.svg/", "", 0, 60, "svg"},
  };
  auto registry = diagram_formats();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " / " + c.text);
    EXPECT_EQ(registry[0]->score(c.path, c.text), c.mermaid_score);
    EXPECT_EQ(registry[1]->score(c.path, c.text), c.svg_score);
    EXPECT_EQ(pick_format(registry, c.path, c.text).id(), c.chosen);
  }
}

TEST(DiagramFormats, PathExtensions) {
  // No extension and an empty one differ: `x.` has an empty extension, `Makefile` has none. A
  // leading dot starts a name, so `.mmd` has none either. Letters are lowered, a closing `/.` is
  // ignored, and the byte `\xff`, which never occurs in valid UTF-8, gives no value.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"flow.mmd", "mmd"}, {"a.b.svg", "svg"}, {"FLOW.MMD", "mmd"}, {"dir.d/file", std::nullopt},
      {".mmd", std::nullopt}, {"Makefile", std::nullopt}, {"..", std::nullopt}, {"a/..", std::nullopt},
      {"", std::nullopt}, {"/", std::nullopt}, {"x.", ""}, {"a/x.svg/.", "svg"}, {"x.\xff", std::nullopt},
  };
  for (const auto& [path, extension] : cases) {
    EXPECT_EQ(path_extension(path), extension) << path;
  }
}

// A handler that claims every file with one fixed score.
class FixedScore final : public DiagramFormat {
 public:
  // The id is kept as a view, not copied, so the characters passed in must outlive the object. The
  // tests pass string literals, which last for the whole run.
  FixedScore(std::string_view id, std::uint8_t score) : id_(id), score_(score) {}
  std::string_view id() const override { return id_; }
  std::string_view title() const override { return id_; }
  std::span<const std::string_view> extensions() const override { return {}; }
  std::uint8_t score(const std::filesystem::path&, std::string_view) const override { return score_; }
  model::DiagramOutline prepare(std::string_view) const override { return {}; }
  CheckOutcome check(std::string_view) const override { return CheckPassed{}; }
  Checker checker() const override { return {std::string(id_)}; }
  RenderSpec render_spec() const override { return {std::string(id_), {}}; }
  std::optional<std::string> scaffold(std::optional<std::string_view>, std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::string_view> kinds() const override { return {}; }

 private:
  std::string_view id_;
  std::uint8_t score_;
};

// Order decides only between equal scores: `second` beats `first` at 50, while `low` loses to
// `first` although it comes later. A handler that scores 0 is still returned when it is the only
// one, so the caller gets a handler in that case too.
TEST(DiagramFormats, LaterHandlersWinTies) {
  FixedScore none("none", 0), low("low", 10), first("first", 50), second("second", 50);
  EXPECT_EQ(pick_format({&none, &first, &second}, "x", "y").id(), "second");
  EXPECT_EQ(pick_format({&first, &low}, "x", "y").id(), "first");
  EXPECT_EQ(pick_format({&none, &low}, "x", "y").id(), "low");
  EXPECT_EQ(pick_format({&none}, "x", "y").id(), "none");
}

// The text is compared as a whole, so the order of keys and of formats is fixed here. SVG's empty
// list of kinds is written as `[]`, not left out.
TEST(DiagramFormats, FormatsList) {
  EXPECT_EQ(json::to_compact(record::to_value(formats_list(diagram_formats()))),
            R"([{"id":"mermaid","name":"Mermaid","extensions":["mmd","mermaid"],)"
            R"("kinds":["class","sequence","state","flowchart","entity-relationship"],"renderer":"mermaid"},)"
            R"({"id":"svg","name":"SVG","extensions":["svg"],"kinds":[],"renderer":"svg"}])");
}

TEST(DiagramFormats, HandlerValues) {
  auto registry = diagram_formats();
  EXPECT_EQ(record::to_compact(registry[0]->render_spec()), R"({"engine":"mermaid"})");
  EXPECT_EQ(record::to_compact(registry[1]->render_spec()), R"({"engine":"svg"})");
  // Options are written sorted by key, whatever order they were given in. Without options the key
  // is missing altogether, as in the two lines above.
  EXPECT_EQ(record::to_compact(RenderSpec{"x", {{"b", "2"}, {"a", "1"}}}), R"({"engine":"x","options":{"a":"1","b":"2"}})");
  EXPECT_EQ(registry[1]->scaffold("flowchart", "T"), std::nullopt);
  EXPECT_TRUE(registry[0]->scaffold(std::nullopt, "T").has_value());
  // The SVG check passes a well-formed document even when its root is not `svg`.
  EXPECT_EQ(registry[1]->check("<a/>"), CheckOutcome(CheckPassed{}));
  EXPECT_EQ(registry[1]->prepare("<svg><g id=\"x\"/></svg>").nodes.size(), 1u);
  EXPECT_EQ(registry[0]->prepare("graph\nA-->B").kind, "flowchart");
}

}  // namespace
}  // namespace zenip::format
