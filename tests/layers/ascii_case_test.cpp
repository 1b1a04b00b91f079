// ASCII letter case is folded in one place (core/text.hpp: ascii_lower, ascii_lowered):
// no source folds it by hand, with the C library's tolower (whose answer hangs on the
// locale) or with arithmetic on the letters, so every comparison that ignores ASCII
// case agrees with every other. Read from the sources, comments set aside.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace stdfs = std::filesystem;

// The spellings of a fold by hand: the C library's, a letter moved by arithmetic, and
// a letter compared with its case bit set.
constexpr std::array<std::string_view, 6> folds_by_hand = {"std::tolower(", " tolower(",    "- 'A' + 'a'",
                                                           "+ 'a' - 'A'",   "| 0x20) == '", "| 32) == '"};

std::string folds_in(const stdfs::path& root, const std::string& folder) {
  std::string found;
  for (const auto& entry : stdfs::recursive_directory_iterator(root / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    if (file == "src/core/text.hpp" || file == "src/core/text.cpp") continue;
    std::ifstream in(entry.path());
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const std::string code = line.substr(0, line.find("//"));
      for (const auto fold : folds_by_hand) {
        if (code.find(fold) != std::string::npos) {
          found += "  " + file + ":" + std::to_string(number) + ": " + line + "\n";
          break;
        }
      }
    }
  }
  return found;
}

TEST(AsciiCase, NoSourceFoldsItByHand) {
  const stdfs::path root(ZENIP_SOURCE_DIR);
  const std::string found = folds_in(root, "src") + folds_in(root, "app_shell");
  EXPECT_TRUE(found.empty()) << "ASCII case folded by hand (core/text.hpp's ascii_lower and ascii_lowered fold it):\n"
                             << found;
}

}  // namespace
