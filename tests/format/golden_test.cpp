// The outlines of fixture diagrams against their golden JSON. Set ZENIP_UPDATE_GOLDEN=1
// to rewrite the golden files from the current output (then read the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/record.hpp"
#include "format/format.hpp"
#include "support/record_suite.hpp"

namespace zenip::format {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "format";

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class GoldenOutline : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenOutline, MatchesItsGoldenFile) {
  const auto source = fixtures / GetParam();
  auto golden = source;
  golden += ".json";
  const auto text = read_all(source);
  auto registry = diagram_formats();
  auto outline = pick_format(registry, source, text).prepare(text);
  const std::string written = record::to_pretty(outline) + "\n";
  if (std::getenv("ZENIP_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
  EXPECT_EQ(written, read_all(golden)) << golden;
  // The golden file also reads back into the same outline.
  EXPECT_EQ(zenip::test::expect_golden<model::DiagramOutline>(golden.string()), outline);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenOutline,
                         ::testing::Values("flowchart.mmd", "sequence.mmd", "class.mmd", "state.mmd", "picture.svg",
                                           "broken.svg"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace zenip::format
