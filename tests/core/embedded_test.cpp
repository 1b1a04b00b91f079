// The data built into the program: every file under data/ and every file of the pages'
// build is there under its name, byte for byte and followed by a NUL, and the pages'
// table is sorted as the server's halving lookup needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/embedded.hpp"
#include "support/scoped.hpp"

namespace zenip::data {
namespace {

namespace stdfs = std::filesystem;

// Every regular file below `folder`, by its name relative to it with "/" separators.
std::map<std::string, std::string> files_below(const stdfs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[stdfs::relative(entry.path(), folder).generic_string()] = zenip::testing::read_text(entry.path());
    }
  }
  return files;
}

void expect_same_files(std::span<const EmbeddedFile> table, const std::map<std::string, std::string>& files) {
  ASSERT_EQ(table.size(), files.size());
  for (const auto& file : table) {
    auto found = files.find(std::string(file.name));
    ASSERT_NE(found, files.end()) << file.name;
    EXPECT_EQ(file.bytes, found->second) << file.name;
    EXPECT_EQ(file.bytes.data()[file.bytes.size()], '\0') << file.name;
  }
}

TEST(Embedded, HoldsEveryDataFileByteForByte) {
  const auto data_folder = stdfs::path(ZENIP_FIXTURES_DIR).parent_path().parent_path() / "data";
  const auto files = files_below(data_folder);
  ASSERT_FALSE(files.empty());
  expect_same_files(embedded_files(), files);
  for (const auto& [name, bytes] : files) {
    auto found = find_embedded(name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, bytes) << name;
  }
  EXPECT_FALSE(find_embedded("no/such/file").has_value());
}

TEST(Embedded, HoldsThePagesBuildSortedByName) {
  // The build bundles the pages into web/ beside the program and embeds that folder.
  const auto web_build = stdfs::path(ZENIP_BINARY).parent_path() / "web";
  if (!stdfs::is_directory(web_build) || stdfs::is_empty(web_build)) GTEST_SKIP() << "this build has no pages (no npm)";
  expect_same_files(web_asset_files(), files_below(web_build));
  const auto table = web_asset_files();
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].name, table[i].name);
}

}  // namespace
}  // namespace zenip::data
