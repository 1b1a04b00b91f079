// Unicode White_Space is one table, core/text.cpp's is_white_space: no other source of
// src/ writes its code points again, so every reader that skips or splits at white
// space agrees on what white space is. A copy is known by the code points only
// White_Space has among the ones a source would list (U+1680, U+205F, U+3000),
// comments set aside.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

namespace stdfs = std::filesystem;

TEST(WhiteSpace, OnlyCoreTextListsItsCodePoints) {
  constexpr std::array<std::string_view, 3> marks = {"0x1680", "0x205F", "0x3000"};
  const stdfs::path root(ZENIP_SOURCE_DIR);
  std::string copies;
  for (const auto& entry : stdfs::recursive_directory_iterator(root / "src")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::ifstream in(entry.path());
    std::string code;
    for (std::string line; std::getline(in, line);) code += line.substr(0, line.find("//")) + "\n";
    bool all = true;
    for (const auto mark : marks) all = all && code.find(mark) != std::string::npos;
    if (all) copies += "  " + entry.path().lexically_relative(root).generic_string() + "\n";
  }
  EXPECT_EQ(copies, "  src/core/text.cpp\n") << "sources listing Unicode White_Space:\n" << copies;
}

}  // namespace
