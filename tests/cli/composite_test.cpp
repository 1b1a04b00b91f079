// Options with a grammar inside their value, and options that only mean something together.
#include "cli/composite.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/fs.hpp"

namespace zenip::cli {
namespace {

using model::Anchor;
using model::AnchorEdge;
using model::AnchorNode;
using model::AnchorSource;
using Text = std::optional<std::string>;

// `index` is the stored position, counted from zero, whereas the option's text counts from one.
AnchorEdge edge(std::string from, std::string to, std::optional<std::uint32_t> index = std::nullopt) {
  return AnchorEdge{std::move(from), std::move(to), std::nullopt, index};
}

// Sets the range alone. A single line is written with start equal to end, and tests needing a
// quote, side or commit add them to the result.
AnchorSource lines(std::uint32_t start, std::uint32_t end) {
  AnchorSource source;
  source.start_line = start;
  source.end_line = end;
  return source;
}

TEST(DiagramAnchor, Edges) {
  struct Case {
    std::string value;
    AnchorEdge want;
  };
  // The first `..` divides the ends, so `A..B..C` runs from `A` to `B..C`. Both ends are trimmed,
  // Unicode spaces included, and may be empty. The count is lowered by one: `#2` is stored as 1,
  // and the largest, 4294967295, as 4294967294. A `#` ahead of the `..` stays part of the name, as
  // in `P#Q`.
  const Case cases[] = {
      {"A..B", edge("A", "B")},
      {"Client .. Server #2", edge("Client", "Server", 1)},
      {"A..B..C", edge("A", "B..C")},
      {"A..B#+3", edge("A", "B", 2)},
      {"A..B# 1 ", edge("A", "B", 0)},
      {"P#Q..R#2", edge("P#Q", "R", 1)},
      {"..", edge("", "")},
      {"\u00a0A\u2003..B", edge("A", "B")},
      {"A..B#4294967295", edge("A", "B", 4294967294u)},
  };
  for (const Case& c : cases) {
    auto anchor = diagram_anchor(std::nullopt, c.value, std::nullopt);
    // The result has two layers: the outer one tells success from an error, the inner one whether
    // any anchor was asked for. Both must hold before `**anchor` may be read.
    ASSERT_TRUE(anchor.has_value()) << c.value << ": " << anchor.error();
    ASSERT_TRUE(anchor->has_value()) << c.value;
    EXPECT_EQ(**anchor, Anchor{c.want}) << c.value;
  }
}

TEST(DiagramAnchor, RefusedEdges) {
  struct Case {
    std::string value;
    std::string message;
  };
  // Zero is a readable number but below the first message, so it gets its own wording. One plus
  // sign is allowed, two are not, and 4294967296 no longer fits 32 bits. The count is split off
  // before the ends are looked at, which is why `A-B#1` is reported as `A-B`.
  const Case cases[] = {
      {"A..B#0", "--edge counts messages from one, got `A..B#0`"},
      {"A..B#-1", "--edge expects `From..To#<n>`, got `A..B#-1`"},
      {"A..B#", "--edge expects `From..To#<n>`, got `A..B#`"},
      {"A..B#+", "--edge expects `From..To#<n>`, got `A..B#+`"},
      {"A..B#++1", "--edge expects `From..To#<n>`, got `A..B#++1`"},
      {"A..B#4294967296", "--edge expects `From..To#<n>`, got `A..B#4294967296`"},
      {"A..B#2x", "--edge expects `From..To#<n>`, got `A..B#2x`"},
      {"A-B#1", "--edge expects `From..To`, got `A-B`"},
      {"A.B", "--edge expects `From..To`, got `A.B`"},
      {"", "--edge expects `From..To`, got ``"},
  };
  for (const Case& c : cases) {
    auto anchor = diagram_anchor(std::nullopt, c.value, std::nullopt);
    ASSERT_FALSE(anchor.has_value()) << c.value;
    EXPECT_EQ(anchor.error(), c.message);
  }
}

TEST(DiagramAnchor, TheFirstGivenDecides) {
  struct Case {
    Text node, edge;
    std::optional<std::uint32_t> line;
    std::optional<Anchor> want;
  };
  // Node comes before edge and edge before line. The parser refuses these options together, so the
  // order shows only in direct calls. A node keeps its spaces, unlike the ends of an edge, and a
  // line number becomes a range of one line.
  const Case cases[] = {
      {"Session", std::nullopt, std::nullopt, Anchor{AnchorNode{"Session"}}},
      {" spaced ", std::nullopt, std::nullopt, Anchor{AnchorNode{" spaced "}}},
      // The edge is not looked at beside a node, malformed or not.
      {"Session", "no relation", 7, Anchor{AnchorNode{"Session"}}},
      {std::nullopt, "A..B", 7, Anchor{edge("A", "B")}},
      {std::nullopt, std::nullopt, 7, Anchor{lines(7, 7)}},
      {std::nullopt, std::nullopt, 0, Anchor{lines(0, 0)}},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto anchor = diagram_anchor(c.node, c.edge, c.line);
    ASSERT_TRUE(anchor.has_value()) << anchor.error();
    // Compares the inner optional as it is, because the row with no option at all expects an empty
    // one, not an error.
    EXPECT_EQ(*anchor, c.want);
  }
}

// Runs in a temporary directory, so that relative paths resolve against a known place.
class FileTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zenip-composite-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "sub");
    // Has to be read before the change below. The current directory belongs to the whole process,
    // so other tests would inherit this one if it were not put back.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    dir_ = std::filesystem::current_path();  // with links resolved, as the process sees it
  }
  void TearDown() override {
    // Leaving comes before deleting, otherwise the process would be left standing in a directory
    // that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};

TEST_F(FileTargetTest, WithoutAFile) {
  struct Case {
    Text quote;
    bool block_or_message;
    FileTargetParts want;
  };
  // With a block or message to belong to, a quote is handed through, even an empty one. Without a
  // quote the result is empty either way.
  const Case cases[] = {
      {std::nullopt, false, {}},
      {std::nullopt, true, {}},
      {"words", true, {std::nullopt, "words"}},
      {"", true, {std::nullopt, ""}},
  };
  for (const Case& c : cases) {
    auto parts = file_target({.quote = c.quote, .has_block_or_message = c.block_or_message});
    ASSERT_TRUE(parts.has_value()) << parts.error();
    EXPECT_EQ(*parts, c.want);
  }
  // With no file and the flag left at its default, the quote has nothing to refer to and becomes
  // an error.
  auto alone = file_target({.quote = "words"});
  ASSERT_FALSE(alone.has_value());
  EXPECT_EQ(alone.error(), "--quote goes with --block or --message, or with --file and --lines");
}

TEST_F(FileTargetTest, WithAFile) {
  AnchorSource full = lines(55, 56);
  full.quote = "x + 1";
  full.side = model::Side::old_side;
  full.commit = "abc123";

  struct Case {
    FileOptions options;
    FileTarget want;
  };
  // Relative paths are resolved against the current directory and their `.` and `..` steps folded:
  // `./sub/../missing.txt` becomes `missing.txt` directly under `dir_`, though no such file was
  // created. The root `..` becomes the parent of `dir_`. Only with lines is there an anchor to
  // hold quote, side and commit.
  const Case cases[] = {
      // Without lines, side and commit are dropped.
      {{.file = "src/main.rs", .side = Side::New, .commit = "abc"}, {dir_ / "src/main.rs", std::nullopt, std::nullopt}},
      {{.file = "./sub/../missing.txt", .lines = LineRange{3, 3}}, {dir_ / "missing.txt", std::nullopt, lines(3, 3)}},
      {{.file = "/abs/./x/../f.c", .lines = LineRange{55, 56}, .quote = "x + 1", .root = "..",
        .side = Side::Old, .commit = "abc123"},
       {"/abs/f.c", dir_.parent_path(), full}},
  };
  for (const Case& c : cases) {
    auto parts = file_target(c.options);
    ASSERT_TRUE(parts.has_value()) << parts.error();
    // Beside a file the quote travels inside the anchor, so the separate field has to stay empty.
    EXPECT_FALSE(parts->quote.has_value());
    ASSERT_TRUE(parts->target.has_value());
    EXPECT_EQ(parts->target->file, c.want.file);
    EXPECT_EQ(parts->target->root, c.want.root);
    EXPECT_EQ(parts->target->anchor, c.want.anchor);
  }
  // A block or message on the same call does not help: once a file is named, its quote needs
  // lines.
  auto quote_without_lines = file_target({.file = "x", .quote = "y", .has_block_or_message = true});
  ASSERT_FALSE(quote_without_lines.has_value());
  EXPECT_EQ(quote_without_lines.error(), "--quote with --file needs --lines");
}

TEST_F(FileTargetTest, AnUnreadableCurrentDirectoryIsTheError) {
  std::filesystem::path gone = dir_ / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  // Removing the directory the process stands in leaves it without a current directory that can be
  // looked up, so a relative path cannot be resolved.
  std::filesystem::remove(gone);
  auto parts = file_target({.file = "f.txt", .lines = LineRange{1, 1}});
  // Going back comes before the checks because a failing `ASSERT` leaves the test at once, and the
  // steps after them need a directory that exists.
  std::filesystem::current_path(dir_);
  ASSERT_FALSE(parts.has_value());
  EXPECT_NE(parts.error().find("f.txt"), std::string::npos) << parts.error();
  // An absolute path needs no current directory.
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  auto absolute = file_target({.file = "/srv/f.txt"});
  std::filesystem::current_path(dir_);
  ASSERT_TRUE(absolute.has_value()) << absolute.error();
  EXPECT_EQ(absolute->target->file, std::filesystem::path("/srv/f.txt"));
}

TEST(ParseInfo, PairsByKeyTheLastOneWins) {
  using Info = std::map<std::string, std::string>;
  struct Case {
    std::vector<std::string> values;
    Info want;
  };
  // Each value is divided at its first `=`, so the address keeps the one in its query. Spaces
  // around key and value are cut, and both may be empty. For a repeated key the later value
  // replaces the earlier: `a=1` then `a=2` leaves `2`.
  const Case cases[] = {
      {{}, {}},
      {{"a=1", "b=", "a=2"}, {{"a", "2"}, {"b", ""}}},
      {{" model_family = opus "}, {{"model_family", "opus"}}},
      {{"=x"}, {{"", "x"}}},
      {{"url=http://h/?q=1"}, {{"url", "http://h/?q=1"}}},
      {{"z=1", "a=1", "z=2", "a=3"}, {{"a", "3"}, {"z", "2"}}},
  };
  for (const Case& c : cases) {
    auto info = parse_info(c.values);
    ASSERT_TRUE(info.has_value()) << info.error();
    EXPECT_EQ(*info, c.want);
  }
  // One malformed entry fails the whole call, and the first is the one named: `other` is just as
  // wrong but goes unmentioned.
  auto bad = parse_info({"a=1", "novalue", "other"});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "--info expects `key=value`, got `novalue`");
}

TEST(ParseTimeSpan, MomentsAndStretches) {
  struct Case {
    std::string value;
    double start;
    std::optional<double> end;
  };
  // Each colon multiplies what came before by sixty: `1:02:03` is 3600 + 120 + 3 = 3723. The last
  // part may have a fraction, and spaces around the parts are ignored.
  const Case cases[] = {
      {"90", 90, std::nullopt},        {"42", 42, std::nullopt},        {"1:05", 65, std::nullopt},
      {"1:02:03", 3723, std::nullopt}, {"1:30.5", 90.5, std::nullopt},  {"40-48", 40, 48},
      {"0:40-0:48", 40, 48},           {" 1 : 05 - 1:12 ", 65, 72},     {"1e1", 10, std::nullopt},
  };
  for (const Case& c : cases) {
    auto span = parse_time_span(c.value);
    ASSERT_TRUE(span.has_value()) << c.value << ": " << span.error();
    // Exact comparison of doubles works here because the expected numbers are whole or end in a
    // half, which binary holds without rounding.
    EXPECT_EQ(*span, (model::TimeSpan{c.start, c.end})) << c.value;
  }
}

TEST(ParseTimeSpan, Refused) {
  const std::string shape = "expected seconds or `m:ss`, a stretch as `40-48` or `0:40-0:48`, got `";
  struct Case {
    std::string value;
    std::string message;
  };
  // Seconds behind a colon must stay below 60, a fraction is not allowed ahead of a colon, and
  // three parts are the most. A stretch of no length is refused like a reversed one. `inf` and
  // `nan` are refused too, although common number readers accept them.
  const Case cases[] = {
      {"48-40", "the stretch `48-40` ends before it starts"},
      {"40-40", "the stretch `40-40` ends before it starts"},
      {"1:60", shape + "1:60`"},
      {"1.5:00", shape + "1.5:00`"},
      {"0:0:0:1", shape + "0:0:0:1`"},
      {"1:", shape + "1:`"},
      {"", shape + "`"},
      {"-5", shape + "-5`"},
      {"40-", shape + "40-`"},
      {"inf", shape + "inf`"},
      {"nan", shape + "nan`"},
      {"1m", shape + "1m`"},
  };
  for (const Case& c : cases) {
    auto span = parse_time_span(c.value);
    ASSERT_FALSE(span.has_value()) << c.value;
    EXPECT_EQ(span.error(), c.message);
  }
}

TEST(ImageFormat, AsThenOutThenPng) {
  struct Case {
    std::optional<ImageFormat> as;
    std::optional<std::filesystem::path> out;
    ImageFormat want;
  };
  // An explicit format beats the file name, and the extension is read without regard to case, from
  // the last path component only: `dir.v2` plays no part. PNG is the fallback only when there is
  // no output path.
  const Case cases[] = {
      {std::nullopt, std::nullopt, ImageFormat::Png},
      {std::nullopt, "picture.PNG", ImageFormat::Png},
      {std::nullopt, "dir.v2/picture.Svg", ImageFormat::Svg},
      {std::nullopt, "..svg", ImageFormat::Svg},
      {ImageFormat::Svg, "picture.png", ImageFormat::Svg},
      {ImageFormat::Png, "picture", ImageFormat::Png},
  };
  for (const Case& c : cases) {
    auto format = image_format(c.as, c.out);
    ASSERT_TRUE(format.has_value()) << format.error();
    EXPECT_EQ(*format, c.want);
  }
  // A path that does not settle the format is an error, not a PNG. `.png` is a name with a leading
  // dot and has no extension, and `dir.png/..` ends in `..`, which has none either.
  for (const char* out : {"picture", ".png", "picture.jpg", "picture.", "dir.png/..", "out.png.txt"}) {
    auto format = image_format(std::nullopt, std::filesystem::path(out));
    ASSERT_FALSE(format.has_value()) << out;
    EXPECT_EQ(format.error(),
              "cannot tell the image format from " + std::string(out) + ", name it .png or .svg or pass --as");
  }
}

TEST(EmbedRequests, PageAndBlock) {
  // The first `#` parts page from block, so `a#b#c` means block `b#c` of page `a`. A trailing
  // `.md` is cut from the page, repeatedly: `plan.md.md` becomes `plan`. With nothing behind the
  // `#` the block is empty but present, unlike a value without `#`.
  auto requests = embed_requests({"notes.md#plan", "notes", "plan.md.md", ".md", "a#b#c", "x.md.txt#"}, true);
  const std::vector<EmbedRequest> want = {
      {"notes", "plan", true}, {"notes", std::nullopt, true}, {"plan", std::nullopt, true},
      {"", std::nullopt, true}, {"a", "b#c", true},           {"x.md.txt", "", true},
  };
  EXPECT_EQ(requests, want);
  EXPECT_FALSE(embed_requests({"p"}, false).front().read_only);
  // The flag is copied onto requests and makes none by itself.
  EXPECT_TRUE(embed_requests({}, true).empty());
}

}  // namespace
}  // namespace zenip::cli
