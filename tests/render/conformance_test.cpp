// The public GFM examples through our Markdown adapter and HTML writer. Every example
// must give the expected HTML except those listed in `kDiffering`, where our pages
// write other HTML on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/html_writer.hpp"
#include "render/markdown_events.hpp"

namespace zenip::render {
namespace {

struct Example {
  int number = 0;
  std::string section;
  std::string markdown;
  std::string html;
};

std::vector<Example> read_examples(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<Example> out;
  std::string line;
  // An example stands between lines of 32 backticks, long enough that the fences inside the
  // examples don't end it.
  const std::string fence(32, '`');
  std::string section;
  int state = 0;  // 0 outside, 1 markdown, 2 html
  Example current;
  while (std::getline(in, line)) {
    if (state == 0) {
      if (line.starts_with("#")) section = line;
      if (line.starts_with(fence + " example")) {
        // The number is the count of examples finished so far plus one, so it restarts in each
        // file. Skipping an example here would shift all later numbers away from those in the list
        // of exceptions.
        current = Example{static_cast<int>(out.size()) + 1, section, "", ""};
        state = 1;
      }
    } else if (state == 1) {
      // A line with a single dot parts the Markdown from its expected HTML.
      if (line == ".") {
        state = 2;
      } else {
        // getline removes the line feed, and the exact comparison later needs it back.
        current.markdown += line + "\n";
      }
    } else if (line == fence) {
      out.push_back(current);
      state = 0;
    } else {
      current.html += line + "\n";
    }
  }
  for (auto& ex : out) {
    for (auto* text : {&ex.markdown, &ex.html}) {
      std::string fixed;
      for (std::size_t i = 0; i < text->size(); ++i) {
        // The example files write a tab as the arrow U+2192, which is three bytes in UTF-8. Adding
        // 2 here and 1 in the loop header steps over all three. Both texts are changed, so a tab
        // in the expected HTML matches too.
        if (text->compare(i, 3, "\xE2\x86\x92") == 0) {
          fixed += '\t';
          i += 2;
        } else {
          fixed += (*text)[i];
        }
      }
      *text = fixed;
    }
  }
  return out;
}

// Examples whose HTML differs on purpose, by file and number, with the reason.
struct Differing {
  const char* file;
  int number;
  const char* reason;
};

const std::vector<Differing> kDiffering = {
#include "conformance_exceptions.inc"
};

std::string render(std::string_view markdown) {
  // With front matter on, an example that opens with `---` could be taken for metadata instead of
  // a thematic break.
  auto parsed = parse_markdown(markdown, MarkdownOptions{.front_matter = false});
  // New for each call, so footnote numbers don't carry over from one example to the next.
  FootnoteNumbers footnotes;
  std::string out;
  write_html(out, parsed.events(), footnotes);
  return out;
}

class Conformance : public ::testing::TestWithParam<const char*> {};

TEST_P(Conformance, ExamplesGiveTheirHtml) {
  std::filesystem::path dir = ZENIP_TESTDATA_DIR "/commonmark";
  std::filesystem::path file = dir / GetParam();
  // Stops with a hint where the files belong; an unopened stream would otherwise just yield no
  // examples.
  ASSERT_TRUE(std::filesystem::exists(file)) << "the public GFM examples are missing: " << file
                                             << " (tests/conformance/commonmark of the repository)";
  auto examples = read_examples(file);
  ASSERT_FALSE(examples.empty());
  std::map<int, const char*> differing;
  // The view compares the characters; comparing the two `const char*` directly would compare
  // addresses.
  for (const auto& d : kDiffering)
    if (std::string_view(d.file) == GetParam()) differing[d.number] = d.reason;
  int passed = 0;
  std::vector<int> listed_but_passing;
  for (const auto& ex : examples) {
    std::string got = render(ex.markdown);
    bool same = got == ex.html;
    // A listed example isn't held to the expected HTML, but it is still rendered. If it now
    // matches, its number is collected and fails the test at the end, which keeps the list from
    // holding entries that are no longer needed.
    if (differing.contains(ex.number)) {
      if (same) listed_but_passing.push_back(ex.number);
      continue;
    }
    EXPECT_EQ(got, ex.html) << GetParam() << " example " << ex.number << " (" << ex.section << ")\n" << ex.markdown;
    passed += same ? 1 : 0;
  }
  EXPECT_TRUE(listed_but_passing.empty()) << "listed as differing but passing: " << ::testing::PrintToString(listed_but_passing);
  RecordProperty("passed", passed);
}

INSTANTIATE_TEST_SUITE_P(GfmFiles, Conformance, ::testing::Values("spec.txt", "extensions.txt", "regression.txt"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the part from the dot on is cut: "spec.txt" becomes "spec".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace zenip::render
