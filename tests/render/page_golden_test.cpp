// Fixture pages in, the rendered page as JSON out, compared with the golden file next
// to each page (ZENIP_UPDATE_GOLDEN=1 rewrites the golden files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/json.hpp"
#include "core/record.hpp"
#include "render/block_pass.hpp"
#include "render_test_support.hpp"

namespace zenip::render {
namespace {

// Binary mode keeps line endings as they are on disk. A file that can't be opened gives an empty
// string, not an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PageGolden : public ::testing::TestWithParam<const char*> {};

// The parameter is a file stem: "keys" reads keys.md, renders it as spec/keys.md and compares with
// keys.json.
TEST_P(PageGolden, RendersAsItsGoldenFile) {
  std::filesystem::path dir = ZENIP_FIXTURES_DIR "/render";
  std::string page_text = read_file(dir / (std::string(GetParam()) + ".md"));
  // Stops on a fixture that is absent or empty, before its rendering could be written as a golden
  // file.
  ASSERT_FALSE(page_text.empty());
  auto lookups = test_lookups();
  auto source = test_source(page_text, std::string("spec/") + GetParam() + ".md", lookups);
  std::string got = json::to_pretty(page_json(read_columns(source))) + "\n";
  std::filesystem::path golden = dir / (std::string(GetParam()) + ".json");
  if (const char* update = std::getenv("ZENIP_UPDATE_GOLDEN"); update && std::string_view(update) == "1") {
    // The unnamed stream is closed at the end of this statement, so the comparison below already
    // reads the new contents.
    std::ofstream(golden, std::ios::binary) << got;
  }
  EXPECT_EQ(got, read_file(golden)) << golden;
}

// A name added here needs a .md file in the fixture folder and a .json file beside it.
INSTANTIATE_TEST_SUITE_P(Pages, PageGolden,
                         ::testing::Values("keys", "keys_no_intro", "slugs", "ids", "lists", "columns", "cols",
                                           "front_matter", "links", "html", "raw_html", "fences", "pictures"));

}  // namespace
}  // namespace zenip::render
