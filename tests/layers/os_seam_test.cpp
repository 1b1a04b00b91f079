// Outside src/core nothing reaches the disk or a clock but through the seam there
// (core/env.hpp, core/fs.hpp, core/fs_ops.hpp): no operation of std::filesystem under
// any of its names (its `path` and the other types stay free), no raw open, read,
// write or rename, and no reading of the system or steady clock, under any alias
// either. So a test that puts a failing disk or a clock of its own under the system
// reaches every caller. A line that must make the raw call says so in a comment that
// starts with the marker "// seam:", on the line itself or the line above it.
//
// Read from the sources themselves, with comments and literals set aside, so a new
// direct call fails here, naming its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app_client/client.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "dictation/rule_book.hpp"
#include "progress/run_log.hpp"
#include "support/home_fixture.hpp"

// Named, so its helpers keep apart from a unity batch neighbour's of the same names.
namespace os_seam_test {

namespace stdfs = std::filesystem;

constexpr std::string_view seam_marker = "// seam:";

// The operations of std::filesystem that ask the system something or change the disk.
// clang-format off
const std::set<std::string, std::less<>> disk_operations = {
    "absolute", "canonical", "copy", "copy_file", "copy_symlink", "create_directories", "create_directory",
    "create_directory_symlink", "create_hard_link", "create_symlink", "current_path", "directory_iterator",
    "equivalent", "exists", "file_size", "hard_link_count", "is_block_file", "is_character_file", "is_directory",
    "is_empty", "is_fifo", "is_other", "is_regular_file", "is_socket", "is_symlink", "last_write_time",
    "permissions", "proximate", "read_symlink", "recursive_directory_iterator", "relative", "remove", "remove_all",
    "rename", "resize_file", "space", "status", "symlink_status", "temp_directory_path", "weakly_canonical"};
// clang-format on

// Those no other function of the system is named after: called with no qualifier at
// all, one of these is std::filesystem's, found through its path argument.
const std::set<std::string, std::less<>> distinct_disk_operations = {"canonical",
                                                                     "copy_file",
                                                                     "create_directories",
                                                                     "create_symlink",
                                                                     "current_path",
                                                                     "directory_iterator",
                                                                     "file_size",
                                                                     "is_directory",
                                                                     "is_regular_file",
                                                                     "is_symlink",
                                                                     "last_write_time",
                                                                     "read_symlink",
                                                                     "recursive_directory_iterator",
                                                                     "remove_all",
                                                                     "symlink_status",
                                                                     "temp_directory_path",
                                                                     "weakly_canonical"};

// The system calls that have a home in the file layer.
const std::set<std::string, std::less<>> raw_calls = {"open", "read", "write", "rename"};

struct Source {
  std::string file;                // relative to the root scanned
  std::vector<std::string> lines;  // as written
  std::vector<std::string> code;   // the same lines with comments and literals blanked
};

// `text` with every comment and every string or character literal replaced by spaces,
// line breaks kept, so what is left is code and line numbers still match.
std::string code_only(const std::string& text) {
  std::string out = text;
  enum class In { code, line_comment, block_comment, string, character, raw_string } in = In::code;
  std::string raw_end;  // `)delimiter"` of the raw string being read
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    auto blank = [&](std::size_t at) {
      if (text[at] != '\n') out[at] = ' ';
    };
    switch (in) {
      case In::code:
        if (c == '/' && next == '/') {
          in = In::line_comment;
          blank(i);
        } else if (c == '/' && next == '*') {
          in = In::block_comment;
          blank(i);
          blank(++i);
        } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
          const auto open = text.find('(', i);
          if (open == std::string::npos) break;
          raw_end = ")" + text.substr(i + 1, open - i - 1) + "\"";
          for (std::size_t at = i; at <= open; ++at) blank(at);
          i = open;
          in = In::raw_string;
        } else if (c == '"') {
          in = In::string;
        } else if (c == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
          in = In::character;  // a quote after a digit or letter separates digits instead
        }
        break;
      case In::line_comment:
        if (c == '\n') {
          in = In::code;
        } else {
          blank(i);
        }
        break;
      case In::block_comment:
        blank(i);
        if (c == '*' && next == '/') {
          blank(++i);
          in = In::code;
        }
        break;
      case In::string:
      case In::character:
        if (c == '\\') {
          blank(i);
          if (i + 1 < text.size()) blank(++i);
        } else if ((in == In::string && c == '"') || (in == In::character && c == '\'') || c == '\n') {
          in = In::code;
        } else {
          blank(i);
        }
        break;
      case In::raw_string:
        if (text.compare(i, raw_end.size(), raw_end) == 0) {
          for (std::size_t at = i; at + 1 < i + raw_end.size(); ++at) blank(at);
          i += raw_end.size() - 1;
          in = In::code;
        } else {
          blank(i);
        }
        break;
    }
  }
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every source (.cpp, .hpp, .h, .inc) under `root`, but those under `root/core`.
std::vector<Source> read_sources(const stdfs::path& root) {
  std::vector<Source> sources;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".inc") continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    if (file.starts_with("core/")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({file, split_lines(text.str()), split_lines(code_only(text.str()))});
  }
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.file < b.file; });
  return sources;
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// A declaration's text without its closing semicolon.
std::string statement(std::string_view text) {
  std::string out = trimmed(text);
  while (out.ends_with(';')) out.pop_back();
  return trimmed(out);
}

// The qualified name `::` ends at `at` in `line` ("std::filesystem", "stdfs", "" for a
// `::` that starts a name), without a leading "::".
std::string qualifier_before(const std::string& line, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && (is_name_char(line[start - 1]) || line[start - 1] == ':')) --start;
  std::string qualifier = line.substr(start, at - start);
  if (qualifier.starts_with("::")) qualifier.erase(0, 2);
  return qualifier;
}

std::string name_after(const std::string& line, std::size_t at) {
  std::size_t end = at;
  while (end < line.size() && is_name_char(line[end])) ++end;
  return line.substr(at, end - at);
}

std::string last_part(const std::string& qualifier) {
  const auto colons = qualifier.rfind("::");
  return colons == std::string::npos ? qualifier : qualifier.substr(colons + 2);
}

// The names a source gives std::filesystem (`namespace x = std::filesystem;`) or a
// clock (`using x = std::chrono::steady_clock;`), for that source alone (a .cpp) or for
// every source (a .hpp, whose names its includers use).
struct Aliases {
  std::set<std::string> filesystem{"std::filesystem"};
  std::set<std::string> clocks{"system_clock", "steady_clock"};
};

void read_aliases(const Source& source, Aliases& aliases) {
  for (const auto& line : source.code) {
    const std::string text = statement(line);
    if (text.starts_with("namespace ")) {
      const auto equals = text.find('=');
      if (equals == std::string::npos) continue;
      std::string target = trimmed(text.substr(equals + 1));
      if (target.starts_with("::")) target.erase(0, 2);
      if (aliases.filesystem.contains(target)) aliases.filesystem.insert(trimmed(text.substr(10, equals - 10)));
    } else if (text.starts_with("using ") && text.find('=') != std::string::npos) {
      const auto equals = text.find('=');
      const std::string target = trimmed(text.substr(equals + 1));
      if (aliases.clocks.contains(last_part(target)) && target.find("chrono") != std::string::npos) {
        aliases.clocks.insert(trimmed(text.substr(6, equals - 6)));
      }
    }
  }
}

bool marked_as_seam(const Source& source, std::size_t index) {
  if (source.lines[index].find(seam_marker) != std::string::npos) return true;
  return index > 0 && source.lines[index - 1].find(seam_marker) != std::string::npos;
}

// Whether `line` calls one of `names` with no qualifier and not as a member.
bool calls_unqualified(const std::string& line, const std::set<std::string, std::less<>>& names) {
  for (std::size_t at = 0; at < line.size();) {
    if (!is_name_char(line[at])) {
      ++at;
      continue;
    }
    const std::string name = name_after(line, at);
    const auto before = line.find_last_not_of(" \t", at == 0 ? 0 : at - 1);
    const bool qualified =
        at > 0 && before != std::string::npos &&
        (line[before] == '.' || line[before] == ':' || (line[before] == '>' && before > 0 && line[before - 1] == '-'));
    const auto after = line.find_first_not_of(" \t", at + name.size());
    if (!qualified && names.contains(name) && after != std::string::npos && line[after] == '(') return true;
    at += name.size();
  }
  return false;
}

// Whether a line of code reaches the system past the seam.
bool reaches_system(const std::string& line, const Aliases& aliases) {
  const std::string text = statement(line);
  if (text.starts_with("using namespace ")) {
    std::string target = trimmed(text.substr(16));
    if (target.starts_with("::")) target.erase(0, 2);
    if (aliases.filesystem.contains(target)) return true;
  }
  for (auto at = line.find("::"); at != std::string::npos; at = line.find("::", at + 2)) {
    const std::string qualifier = qualifier_before(line, at);
    const std::string name = name_after(line, at + 2);
    if (aliases.filesystem.contains(qualifier) && disk_operations.contains(name)) return true;
    if (name == "now" && !qualifier.empty() && aliases.clocks.contains(last_part(qualifier))) return true;
    if (qualifier.empty() && raw_calls.contains(name)) {
      const auto after = line.find_first_not_of(" \t", at + 2 + name.size());
      if (after != std::string::npos && line[after] == '(') return true;
    }
  }
  return calls_unqualified(line, distinct_disk_operations);
}

// Each line under `root` (src/core aside) that reaches the system past the seam, as
// "file:line: text".
std::vector<std::string> lines_past_the_seam(const stdfs::path& root) {
  const std::vector<Source> sources = read_sources(root);
  Aliases shared;
  for (const auto& source : sources) {
    if (source.file.ends_with(".hpp")) read_aliases(source, shared);
  }
  std::vector<std::string> found;
  for (const auto& source : sources) {
    Aliases aliases = shared;
    read_aliases(source, aliases);
    for (std::size_t i = 0; i < source.code.size(); ++i) {
      if (!reaches_system(source.code[i], aliases) || marked_as_seam(source, i)) continue;
      found.push_back(source.file + ":" + std::to_string(i + 1) + ": " + trimmed(source.lines[i]));
    }
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines, const std::string& folder = "") {
  std::string text;
  for (const auto& line : lines) text += "  " + folder + line + "\n";
  return text;
}

TEST(OsSeam, NothingOutsideCoreReachesTheSystemButThroughTheSeam) {
  for (const char* folder : {"src", "app_shell"}) {
    const auto found = lines_past_the_seam(stdfs::path(ZENIP_SOURCE_DIR) / folder);
    EXPECT_TRUE(found.empty()) << found.size() << " lines of " << folder
                               << "/ reach the disk or a clock past core/env.hpp, core/fs.hpp and core/fs_ops.hpp"
                               << " (a call that must stay says why in a comment starting \"" << seam_marker << "\"):\n"
                               << joined(found, std::string(folder) + "/");
  }
}

// The reading itself, on a small tree: each way past the seam is found with its line,
// and the path type, lexical questions, the seam's own functions, comments, literals,
// marked lines and src/core are not.
TEST(OsSeam, FindsEachWayPastTheSeamInATree) {
  const stdfs::path root = stdfs::temp_directory_path() / ("os-seam-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    stdfs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("a/names.hpp",
        "#pragma once\n"
        "namespace stdfs = std::filesystem;\n"
        "using Clock = std::chrono::steady_clock;\n");
  write("a/uses.cpp",
        "#include \"a/names.hpp\"\n"
        "bool here(const stdfs::path& p) { return stdfs::exists(p); }\n"  // 2
        "auto t = Clock::now();\n"                                        // 3
        "auto u = std::chrono::system_clock::now();\n"                    // 4
        "auto v = clock::steady_now() + Clock::duration(1);\n"
        "auto w = stdfs::path(\"x\").lexically_normal() / p.lexically_relative(q);\n"
        "auto x = std::filesystem::relative(a, b);\n"  // 7
        "int fd = ::open(name, O_RDONLY);\n"           // 8
        "ssize_t n = ::read (fd, buffer, 4);\n"        // 9
        "file.open(name); fs::open_file(name, 0); fs::exists(p); fs::folder_entries(p, e);\n"
        "// std::filesystem::remove(p); ::write(fd, b, 1);\n"
        "log(\"::rename(a, b) and stdfs::exists(p)\"); char c = ':';\n"
        "/* ::open(x)\n"
        "   std::filesystem::exists(x) */ int y = 1'000;\n"
        "auto s = R\"(::open( steady_clock::now )\";\n"
        "::write(fd, b, 1);  // seam: a signal handler\n"
        "// seam: the next line must make the raw call\n"
        "::rename(a, b);\n"
        "for (auto& e : std::filesystem::recursive_directory_iterator(p)) {}\n"  // 19
        "std::filesystem::file_status st; std::filesystem::perms m; ::close(fd);\n"
        "if (is_regular_file(p) || entry.is_directory() || e->is_symlink() || fs::is_directory(p)) {}\n"  // 21
        "bool good = exists(p) && status(code);\n");
  write("b/other.cpp",
        "namespace files = ::std::filesystem;\n"
        "void f() { files::remove_all(p); }\n"   // 2
        "using namespace std::filesystem;\n"     // 3
        "using std::filesystem::copy_file;\n");  // 4
  write("core/seam.cpp", "int fd = ::open(name, 0); auto t = std::chrono::steady_clock::now();\n");
  const auto found = lines_past_the_seam(root);
  std::vector<std::string> places;
  for (const auto& line : found) places.push_back(line.substr(0, line.find(": ")));
  EXPECT_EQ(places, (std::vector<std::string>{"a/uses.cpp:2", "a/uses.cpp:3", "a/uses.cpp:4", "a/uses.cpp:7",
                                              "a/uses.cpp:8", "a/uses.cpp:9", "a/uses.cpp:19", "a/uses.cpp:21",
                                              "b/other.cpp:2", "b/other.cpp:3", "b/other.cpp:4"}))
      << joined(found);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), "a/uses.cpp:2: bool here(const stdfs::path& p) { return stdfs::exists(p); }");
  stdfs::remove_all(root);
}

// An Env on which every open for writing under one folder fails as on a read-only
// disk, and which keeps the path of every open it is asked for.
class ReadOnlyUnder : public zenip::Env {
 public:
  explicit ReadOnlyUnder(stdfs::path folder) : folder_(std::move(folder)) {}

  int open(const char* path, int flags, unsigned mode) noexcept override {
    {
      std::lock_guard lock(mutex_);
      opened_.emplace_back(path);
    }
    if ((flags & (O_WRONLY | O_RDWR)) != 0 && std::string_view(path).starts_with(folder_.native())) {
      errno = EROFS;
      return -1;
    }
    return Env::open(path, flags, mode);
  }

  bool was_asked_to_open(const stdfs::path& path) {
    std::lock_guard lock(mutex_);
    return std::find(opened_.begin(), opened_.end(), path.string()) != opened_.end();
  }

 private:
  stdfs::path folder_;
  std::mutex mutex_;
  std::vector<std::string> opened_;
};

class WritersOutsideCore : public zenip::settings::testing::HomeTest {};

// The writers that append to a file of their own open it through the Env in use, so
// a disk that refuses them reaches them: each fails as the disk does and leaves no
// file behind (the desktop log, which never fails its caller, writes nothing).
TEST_F(WritersOutsideCore, OpenTheirFilesThroughTheEnvInUse) {
  const stdfs::path folder = home_ / "writers";
  stdfs::create_directories(folder);
  struct Case {
    std::string writer;
    stdfs::path file;
    std::function<void()> write;
  };
  const std::vector<Case> cases = {
      {"dictation rule book", folder / "regeln.txt",
       [&] { zenip::dictation::append_rule(folder, zenip::dictation::never_rule("a", "b")); }},
      {"run log", folder / "run.log", [&] { (void)zenip::progress::RunLog::open(folder / "run.log"); }},
  };
  for (const auto& [writer, file, write] : cases) {
    ReadOnlyUnder disk(folder);
    zenip::UseEnv in_use(disk);
    try {
      write();
      ADD_FAILURE() << writer << " wrote past a disk that refuses writes";
    } catch (const zenip::Error& error) {
      EXPECT_NE(std::string(error.what()).find(std::strerror(EROFS)), std::string::npos)
          << writer << ": " << error.what();
    }
    EXPECT_TRUE(disk.was_asked_to_open(file)) << writer;
    EXPECT_FALSE(stdfs::exists(file)) << writer;
  }

  ReadOnlyUnder disk(home_);
  zenip::UseEnv in_use(disk);
  zenip::app_client::open_desktop_log("a line of the desktop log");
  EXPECT_TRUE(disk.was_asked_to_open(home_ / "desktop.log"));
  EXPECT_FALSE(stdfs::exists(home_ / "desktop.log"));
}

}  // namespace os_seam_test
