// The home folder's entries are named in one list (settings/home_files.hpp): no source
// joins a name of its own onto the home folder, every name the list holds is used, and
// no two entries share a name. The sources are read as written, comments set aside.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

struct SourceLine {
  std::string place;  // "file:line"
  std::string code;   // the line without its comment
};

std::vector<SourceLine> read_lines(const stdfs::path& root, const std::string& folder) {
  std::vector<SourceLine> lines;
  for (const auto& entry : stdfs::recursive_directory_iterator(root / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::ifstream in(entry.path());
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const auto comment = line.find("//");
      if (comment != std::string::npos) line.resize(comment);
      lines.push_back({entry.path().lexically_relative(root).generic_string() + ":" + std::to_string(number), line});
    }
  }
  return lines;
}

const stdfs::path root(ZENIP_SOURCE_DIR);

std::vector<SourceLine> all_lines() {
  std::vector<SourceLine> lines = read_lines(root, "src");
  for (auto& line : read_lines(root, "app_shell")) lines.push_back(std::move(line));
  return lines;
}

// name -> file name of each entry the list declares.
std::map<std::string, std::string> listed_entries() {
  std::ifstream in(root / "src/settings/home_files.hpp");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const std::regex entry(R"(string_view\s+(\w+)\s*=\s*"([^"]+)\")");
  std::map<std::string, std::string> entries;
  for (auto at = std::sregex_iterator(all.begin(), all.end(), entry); at != std::sregex_iterator(); ++at) {
    entries.emplace((*at)[1].str(), (*at)[2].str());
  }
  return entries;
}

TEST(HomeFiles, NoSourceNamesAnEntryOfTheHomeFolderOutsideTheList) {
  // The home folder (settings::home_folder() and its kin, the server's ensure_home_dir())
  // followed at once by a literal name.
  const std::regex named_here(R"((home_folder|home_dir)\(\)\s*/\s*")");
  std::string found;
  for (const auto& line : all_lines()) {
    if (std::regex_search(line.code, named_here)) found += "  " + line.place + ": " + line.code + "\n";
  }
  EXPECT_TRUE(found.empty()) << "entries of the home folder named outside settings/home_files.hpp:\n" << found;
}

TEST(HomeFiles, EveryListedEntryIsUsedAndNamedOnce) {
  const auto entries = listed_entries();
  ASSERT_FALSE(entries.empty());
  std::set<std::string> names;
  for (const auto& [constant, name] : entries) {
    EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
  }
  std::string code;
  for (const auto& line : all_lines()) code += line.code + "\n";
  for (const auto& [constant, name] : entries) {
    const std::string use = "home_files::" + constant;
    bool found = false;
    for (auto at = code.find(use); at != std::string::npos && !found; at = code.find(use, at + 1)) {
      const char after = code[at + use.size()];
      found = !(std::isalnum(static_cast<unsigned char>(after)) || after == '_');
    }
    EXPECT_TRUE(found) << use << " (" << name << ") is used nowhere";
  }
}

}  // namespace
