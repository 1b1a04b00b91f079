#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/string_fill.hpp"

namespace zenip {
namespace {

// Every size from 0 to 64 bytes, from an empty string, a short one and one with room
// of its own: the string is as long as `fill` says, and `fill` is asked for just the
// size asked for (the library of GCC 12 hands its own operation the grown capacity).
TEST(FillString, KeepsWhatTheFillWroteForEverySize) {
  for (std::size_t size = 0; size <= 64; ++size) {
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{3}, std::size_t{40}}) {
      std::string out(reserved == 3 ? "abc" : "");
      if (reserved == 40) out.reserve(40);
      std::size_t asked = ~std::size_t{0};
      fill_string(out, size, [&](char* data, std::size_t n) {
        asked = n;
        for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>('a' + i % 26);
        return n;
      });
      EXPECT_EQ(asked, size) << size << " " << reserved;
      ASSERT_EQ(out.size(), size) << size << " " << reserved;
      for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(out[i], static_cast<char>('a' + i % 26)) << size;
    }
  }
}

TEST(FillString, CutsToWhatTheFillKeptAndKeepsTheBytesBefore) {
  std::string out = "head";
  fill_string(out, 100, [](char* data, std::size_t) {
    data[4] = '!';
    return std::size_t{5};
  });
  EXPECT_EQ(out, "head!");
  // A count beyond the size asked for is taken as the size.
  fill_string(out, 20, [](char*, std::size_t n) { return n + 7; });
  EXPECT_EQ(out.size(), 20u);
}

// No other spelling of resize_and_overwrite comes back: each would trust the count.
TEST(FillString, IsTheOnlyCallerOfResizeAndOverwrite) {
  const std::filesystem::path root(ZENIP_SOURCE_DIR);
  for (const char* folder : {"src", "app_shell", "tools", "bench"}) {
    if (!std::filesystem::exists(root / folder)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root / folder);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      const auto& entry = *it;
      if (entry.path().filename() == "node_modules") {
        it.disable_recursion_pending();
        continue;
      }
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp" && extension != ".h")) continue;
      if (entry.path() == root / "src" / "core" / "string_fill.hpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      EXPECT_EQ(text.str().find("resize_and_overwrite"), std::string::npos)
          << entry.path().lexically_relative(root) << " calls resize_and_overwrite: use fill_string";
    }
  }
}

}  // namespace
}  // namespace zenip
