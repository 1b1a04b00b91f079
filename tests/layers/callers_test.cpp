// Every function a header of src/ declares at namespace level is called somewhere: in
// src/, the desktop app, the tests, the tools or the benchmarks. A function whose last
// caller went stays no longer as a header's promise that nobody keeps. Read from the
// sources by name: a name met no more often than the lines that declare or define it
// has no caller. A member of the same name is no caller: a name reached through `.` or
// `->`, or declared as a variable or data member (`std::uint64_t name = 0;`), is not
// counted. (The method families' adders are called through the families' macro,
// server/api/families.hpp, under names made by pasting.)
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

#include <unistd.h>

namespace callers_test {

namespace stdfs = std::filesystem;

// The text without its comments (a line's rest after "//", and each "/* */").
std::string without_comments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "/*") == 0) {
      const auto end = text.find("*/", i + 2);
      if (end == std::string::npos) break;
      for (std::size_t k = i; k < end + 2; ++k) {
        if (text[k] == '\n') out += '\n';
      }
      i = end + 1;
    } else if (text.compare(i, 2, "//") == 0) {
      const auto end = text.find('\n', i);
      if (end == std::string::npos) break;
      i = end - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether the name from `at` to `end` in `code` is a member's: reached through `.` or
// `->`, or declared as a variable or data member after its type (`Type name;`,
// `Type name = 0;`, `Type name{}`).
bool names_a_member(const std::string& code, std::size_t at, std::size_t end) {
  std::size_t before = at;
  while (before > 0 && (code[before - 1] == ' ' || code[before - 1] == '\t')) --before;
  if (before > 0 && code[before - 1] == '.') return true;
  if (before > 1 && code[before - 1] == '>' && code[before - 2] == '-') return true;
  std::size_t after = end;
  while (after < code.size() && (code[after] == ' ' || code[after] == '\t')) ++after;
  if (after >= code.size() || before == 0 || before == at) return false;
  const char next = code[after];
  const bool assigned = next == '=' && after + 1 < code.size() && code[after + 1] != '=';
  const bool declared_here = next == ';' || next == '{' || assigned;
  if (!declared_here) return false;
  const char previous = code[before - 1];
  if (previous == '>' || previous == '*' || previous == '&') return true;
  if (!is_name_char(previous)) return false;
  std::size_t word = before;
  while (word > 0 && is_name_char(code[word - 1])) --word;
  static const std::set<std::string> not_types = {"return", "co_return", "co_yield", "case", "throw", "else", "do"};
  return !not_types.contains(code.substr(word, before - word));
}

struct Reading {
  std::map<std::string, int> uses;              // each name, how often it is met
  std::map<std::string, int> sites;             // lines of src/ declaring or defining it
  std::map<std::string, std::string> declared;  // names a header declares, with a place
};

void read_folder(const stdfs::path& root, const std::string& folder, Reading& reading) {
  // A declaration or definition at namespace level: a type, then the name and "(".
  static const std::regex declares(
      R"(^(?!using |return |typedef |template|static_assert|friend |#|namespace |struct |class |enum )[A-Za-z_][\w:<>,\s\*&]*?[\s\*&](?:\w+::)*(\w+)\()");
  if (!stdfs::exists(root / folder)) return;
  for (const auto& entry : stdfs::recursive_directory_iterator(root / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".inc")) continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    const std::string code = without_comments(text.str());
    for (std::size_t at = 0; at < code.size();) {
      if (!is_name_char(code[at])) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < code.size() && is_name_char(code[end])) ++end;
      if (!std::isdigit(static_cast<unsigned char>(code[at])) && !names_a_member(code, at, end)) {
        ++reading.uses[code.substr(at, end - at)];
      }
      at = end;
    }
    if (folder != "src") continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    std::istringstream lines(code);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0])) || line.find('(') == std::string::npos) {
        continue;
      }
      std::smatch match;
      if (!std::regex_search(line, match, declares)) continue;
      const std::string name = match[1].str();
      ++reading.sites[name];
      if (ext == ".hpp") reading.declared.emplace(name, file + ":" + std::to_string(number));
    }
  }
}

// The functions a header of `root`/src declares that nothing under `root` calls, one a
// line with its place.
std::string uncalled_in(const stdfs::path& root) {
  Reading reading;
  for (const char* folder : {"src", "app_shell", "tests", "tools", "bench"}) read_folder(root, folder, reading);
  static const std::regex made_by_pasting(R"(add_\w+_methods)");
  std::string uncalled;
  for (const auto& [name, place] : reading.declared) {
    if (name.starts_with("operator") || std::regex_match(name, made_by_pasting)) continue;
    if (reading.uses[name] <= reading.sites[name]) uncalled += "  " + place + ": " + name + "\n";
  }
  return uncalled;
}

TEST(Callers, EveryFunctionAHeaderDeclaresHasACaller) {
  const std::string uncalled = uncalled_in(ZENIP_SOURCE_DIR);
  EXPECT_TRUE(uncalled.empty()) << "functions declared in headers of src/ that nothing calls:\n" << uncalled;
}

// A data member named as a function is no caller of it, read or declared; a function
// called, also beside such a member, is.
TEST(Callers, AMemberOfTheSameNameIsNoCaller) {
  const stdfs::path root = stdfs::temp_directory_path() / ("callers-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  stdfs::create_directories(root / "src");
  std::ofstream(root / "src" / "stamps.hpp") << "#pragma once\n"
                                                "unsigned fingerprint(int files);\n"
                                                "unsigned called(int files);\n"
                                                "struct Stamps {\n"
                                                "  unsigned fingerprint = 0;\n"
                                                "};\n";
  std::ofstream(root / "src" / "stamps.cpp") << "#include \"stamps.hpp\"\n"
                                                "unsigned fingerprint(int files) { return files; }\n"
                                                "unsigned called(int files) { return files; }\n"
                                                "unsigned keep(Stamps& s, const Stamps* t) {\n"
                                                "  s.fingerprint = called(1);\n"
                                                "  return t->fingerprint;\n"
                                                "}\n";
  EXPECT_EQ(uncalled_in(root), "  src/stamps.hpp:2: fingerprint\n");
  stdfs::remove_all(root);
}

}  // namespace callers_test
