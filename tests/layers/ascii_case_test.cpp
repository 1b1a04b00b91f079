// ASCII letter case is folded in one place (core/text.hpp: ascii_lower, ascii_lowered,
// and ascii_upper, ascii_uppered the other way): no source folds it by hand, with the C
// library's tolower or toupper (whose answers hang on the locale) or with arithmetic or
// bit operations on the letters (of char or of char32_t), so every comparison that
// ignores ASCII case agrees with every other. Read from the sources, comments set aside.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

// The spellings of a fold by hand: the C library's, either way, called or handed on as
// a function; a letter moved by arithmetic, either way, of a char or a char32_t (also by
// the 32 between the cases); and a letter with its case bit set, cleared or flipped.
// clang-format off
constexpr std::array<std::string_view, 24> folds_by_hand = {
    "std::tolower(", " tolower(", "(tolower(", "::tolower", "std::toupper(", " toupper(", "(toupper(", "::toupper",
    "- 'A' + 'a'", "+ 'a' - 'A'", "- 'a' + 'A'", "+ 'A' - 'a'", "- U'A' + U'a'", "- U'a' + U'A'", "- 32 :", "+ 32 :",
    "| 0x20)", "| 32)", "& ~0x20", "& 0xDF", "& 0xdf", "^ 0x20", "towlower(", "towupper("};
// clang-format on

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

// Each fold by hand met in the sources before they went through core/text.hpp, one a
// line, is told; the folds through it are not.
TEST(AsciiCase, EveryFoldByHandIsTold) {
  const std::vector<std::string> by_hand = {
      "word[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;",
      "std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });",
      "const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };",
      "emit(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);",
      "std::transform(s.begin(), s.end(), s.begin(), ::tolower);",
      "if (std::tolower(a) == std::tolower(b)) {}",
      "return (c & ~0x20) == 'X';",
      "for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);",
  };
  const std::vector<std::string> through_text = {
      "word[i] = text::ascii_upper(directive[i]);",
      "a.def_.value_name = text::ascii_uppered(id);",
      "return c <= '9' ? c - '0' : text::ascii_lower(c) - 'a' + 10;",
      "if (c >= 'a' && c <= 'f') return c - 'a' + 10;",
  };
  const stdfs::path root = stdfs::temp_directory_path() / ("ascii-case-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  stdfs::create_directories(root / "src");
  {
    std::ofstream out(root / "src" / "folds.cpp");
    for (const auto& line : by_hand) out << line << "\n";
    for (const auto& line : through_text) out << line << "\n";
  }
  std::string expected;
  for (std::size_t i = 0; i < by_hand.size(); ++i) {
    expected += "  src/folds.cpp:" + std::to_string(i + 1) + ": " + by_hand[i] + "\n";
  }
  EXPECT_EQ(folds_in(root, "src"), expected);
  stdfs::remove_all(root);
}

TEST(AsciiCase, NoSourceFoldsItByHand) {
  const stdfs::path root(ZENIP_SOURCE_DIR);
  const std::string found = folds_in(root, "src") + folds_in(root, "app_shell");
  EXPECT_TRUE(found.empty()) << "ASCII case folded by hand (core/text.hpp's ascii_lower and ascii_lowered fold it):\n"
                             << found;
}

}  // namespace
