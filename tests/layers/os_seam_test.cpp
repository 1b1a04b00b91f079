// Outside src/core nothing reaches the disk or a clock but through the seam there
// (core/env.hpp, core/fs.hpp, core/fs_ops.hpp): no operation of std::filesystem under
// any of its names (its `path` and the other types stay free), no system call on files
// or folders (opening, reading, writing, stat of any kind, making and removing, links,
// permissions, syncing, listing a folder) whether written `::open(` or `open(`, no C
// or C++ file stream, no reading of a clock of std::chrono or of the C library, and no
// sleep of a thread or of the C library, under any alias either. So a test that puts a
// failing disk or a clock of its own under the system reaches every caller. A line
// that must make the raw call says so in a comment that starts with the marker
// "// seam:", on the line itself or the line above it.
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
#include "core/text.hpp"
#include "dictation/rule_book.hpp"
#include "progress/run_log.hpp"
#include "support/home_fixture.hpp"

// Named, so its helpers keep apart from a unity batch neighbour's of the same names.
namespace os_seam_test {

namespace stdfs = std::filesystem;
using zenip::text::trim_ascii;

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

// The system calls on files, folders, clocks and sleeps that have a home in the Env:
// written `::name(`, each is past the seam.
// clang-format off
const std::set<std::string, std::less<>> raw_calls = {
    "access", "chmod", "chown", "clock_gettime", "clock_nanosleep", "closedir", "creat", "faccessat", "fchmod",
    "fchmodat", "fdatasync", "fdopendir", "fopen", "freopen", "fstat", "fstatat", "fsync", "ftruncate", "ftw",
    "gettimeofday", "lchown", "link", "linkat", "lseek", "lstat", "mkdir", "mkdirat", "mkdtemp", "mkstemp",
    "nanosleep", "nftw", "open", "openat", "opendir", "pread", "pwrite", "read", "readdir", "readlink", "readlinkat",
    "realpath", "rename", "renameat", "renameat2", "rmdir", "scandir", "sleep", "stat", "statx", "symlink",
    "symlinkat", "sync_file_range", "time", "truncate", "unlink", "unlinkat", "usleep", "utimensat", "write"};
// clang-format on

// Those no other function of the system is named after, or whose unqualified call is
// the C library's all the same: called with no qualifier, not as a member and not
// declared, one of these is past the seam too.
// clang-format off
const std::set<std::string, std::less<>> distinct_raw_calls = {
    "clock_gettime", "clock_nanosleep", "closedir", "faccessat", "fdatasync", "fdopendir", "fopen", "freopen",
    "fstat", "fstatat", "fsync", "ftruncate", "gettimeofday", "lstat", "mkdirat", "mkdtemp", "mkstemp", "nanosleep",
    "nftw", "open", "openat", "opendir", "readdir", "readlinkat", "realpath", "renameat", "renameat2", "scandir",
    "statx", "unlinkat", "usleep", "utimensat"};
// clang-format on

// The file streams of the C++ library: any use under std is past the seam.
const std::set<std::string, std::less<>> file_streams = {"basic_filebuf", "basic_fstream", "basic_ifstream",
                                                         "basic_ofstream", "filebuf", "fstream", "ifstream",
                                                         "ofstream", "wfstream", "wifstream", "wofstream"};

// What std (or the C library through std) offers for time and sleep.
const std::set<std::string, std::less<>> std_time_calls = {"time", "clock", "fopen", "tmpfile", "freopen"};
const std::set<std::string, std::less<>> thread_sleeps = {"sleep_for", "sleep_until"};

// Words after which a name and its parenthesis are a call, not a declaration.
const std::set<std::string, std::less<>> words_before_a_call = {"return", "co_return", "co_await", "co_yield",
                                                                "else", "do", "case", "throw",
                                                                "not", "and", "or"};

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

// A declaration's text without its closing semicolon.
std::string statement(std::string_view text) {
  std::string out(trim_ascii(text));
  while (out.ends_with(';')) out.pop_back();
  return std::string(trim_ascii(out));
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
  std::set<std::string> clocks{"system_clock", "steady_clock", "high_resolution_clock", "file_clock", "utc_clock",
                               "tai_clock", "gps_clock"};
};

void read_aliases(const Source& source, Aliases& aliases) {
  for (const auto& line : source.code) {
    const std::string text = statement(line);
    if (text.starts_with("namespace ")) {
      const auto equals = text.find('=');
      if (equals == std::string::npos) continue;
      std::string target = std::string(trim_ascii(text.substr(equals + 1)));
      if (target.starts_with("::")) target.erase(0, 2);
      if (aliases.filesystem.contains(target)) aliases.filesystem.insert(std::string(trim_ascii(text.substr(10, equals - 10))));
    } else if (text.starts_with("using ") && text.find('=') != std::string::npos) {
      const auto equals = text.find('=');
      const std::string target = std::string(trim_ascii(text.substr(equals + 1)));
      if (aliases.clocks.contains(last_part(target)) && target.find("chrono") != std::string::npos) {
        aliases.clocks.insert(std::string(trim_ascii(text.substr(6, equals - 6))));
      }
    }
  }
}

bool marked_as_seam(const Source& source, std::size_t index) {
  if (source.lines[index].find(seam_marker) != std::string::npos) return true;
  return index > 0 && source.lines[index - 1].find(seam_marker) != std::string::npos;
}

// The word that ends at `end` (exclusive) in `line`, or "".
std::string word_before(const std::string& line, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && is_name_char(line[start - 1])) --start;
  return line.substr(start, end - start);
}

// Whether the arguments from the parenthesis at `at` name a flag of the system's open
// (O_RDONLY, O_CREAT, ...): what tells an unqualified `open(` that is the system's
// from a class's own `open` called from inside it, or a member named `open` set up.
bool opens_with_flags(const std::string& line, std::size_t at) {
  for (auto flag = line.find("O_", at); flag != std::string::npos; flag = line.find("O_", flag + 2)) {
    const bool starts_a_name = flag == 0 || !is_name_char(line[flag - 1]);
    if (starts_a_name && flag + 2 < line.size() && std::isupper(static_cast<unsigned char>(line[flag + 2]))) {
      return true;
    }
  }
  return false;
}

// Whether `line` calls one of `names` with no qualifier, not as a member, and not in
// a declaration of a function of that name (a type before it: `bool open(...)`).
bool calls_unqualified(const std::string& line, const std::set<std::string, std::less<>>& names) {
  for (std::size_t at = 0; at < line.size();) {
    if (!is_name_char(line[at])) {
      ++at;
      continue;
    }
    const std::string name = name_after(line, at);
    const auto before = at == 0 ? std::string::npos : line.find_last_not_of(" \t", at - 1);
    const char previous = before == std::string::npos ? '\0' : line[before];
    const bool qualified =
        previous == '.' || previous == ':' || (previous == '>' && before > 0 && line[before - 1] == '-');
    const bool declared = (is_name_char(previous) && !words_before_a_call.contains(word_before(line, before + 1))) ||
                          previous == '*' || previous == '~' ||
                          (previous == '&' && (before == 0 || line[before - 1] != '&')) ||
                          (previous == '>' && (before == 0 || line[before - 1] != '>'));
    const auto after = line.find_first_not_of(" \t", at + name.size());
    if (!qualified && !declared && names.contains(name) && after != std::string::npos && line[after] == '(' &&
        (name != "open" || opens_with_flags(line, after))) {
      return true;
    }
    at += name.size();
  }
  return false;
}

// Whether a line of code reaches the system past the seam.
bool reaches_system(const std::string& line, const Aliases& aliases) {
  const std::string text = statement(line);
  if (text.starts_with("using namespace ")) {
    std::string target = std::string(trim_ascii(text.substr(16)));
    if (target.starts_with("::")) target.erase(0, 2);
    if (aliases.filesystem.contains(target)) return true;
  }
  for (auto at = line.find("::"); at != std::string::npos; at = line.find("::", at + 2)) {
    const std::string qualifier = qualifier_before(line, at);
    const std::string name = name_after(line, at + 2);
    if (aliases.filesystem.contains(qualifier) && disk_operations.contains(name)) return true;
    if (name == "now" && !qualifier.empty() && aliases.clocks.contains(last_part(qualifier))) return true;
    if (qualifier == "std" && file_streams.contains(name)) return true;
    if (last_part(qualifier) == "this_thread" && thread_sleeps.contains(name)) return true;
    const auto after = line.find_first_not_of(" \t", at + 2 + name.size());
    const bool called = after != std::string::npos && line[after] == '(';
    if (called && qualifier.empty() && raw_calls.contains(name)) return true;
    if (called && qualifier == "std" && std_time_calls.contains(name)) return true;
  }
  return calls_unqualified(line, distinct_disk_operations) || calls_unqualified(line, distinct_raw_calls);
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
      found.push_back(source.file + ":" + std::to_string(i + 1) + ": " + std::string(trim_ascii(source.lines[i])));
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

// Each spelling of a way past the seam, once, one a line: every one is reported, on
// its own line; and the spellings that look like them but keep to the seam (a
// declaration, a member, a function of another namespace, a type) are not.
TEST(OsSeam, FindsEverySpellingOfACallPastTheSeam) {
  const std::vector<std::string> past_the_seam = {
      "if (::stat(p, &st) != 0) {}",
      "::lstat(p, &st);",
      "::fstat(fd, &st);",
      "::fstatat(dir, name, &st, 0);",
      "::statx(dir, name, 0, STATX_SIZE, &sx);",
      "bool runs = ::access(p, X_OK) == 0;",
      "::unlink(p);",
      "::rmdir(p);",
      "::mkdir(p, 0700);",
      "::mkdtemp(pattern);",
      "::chmod(p, 0600);",
      "::symlink(a, b);",
      "::link(a, b);",
      "::readlink(p, buffer, size);",
      "::realpath(p, buffer);",
      "::open(p, O_RDONLY);",
      "int fd = open(p, O_RDONLY);",
      "::openat(dir, name, O_RDONLY);",
      "::read(fd, buffer, size);",
      "::pread(fd, buffer, size, 0);",
      "::lseek(fd, 0, SEEK_END);",
      "::write(fd, bytes, size);",
      "::rename(a, b);",
      "::fsync(fd);",
      "fdatasync(fd);",
      "::ftruncate(fd, 0);",
      "DIR* dir = ::opendir(p);",
      "DIR* dir = ::fdopendir(fd);",
      "while (dirent* entry = ::readdir(dir)) {}",
      "while (dirent* entry = readdir(dir)) {}",
      "closedir(dir);",
      "FILE* file = fopen(p, \"r\");",
      "FILE* file = std::fopen(p, \"r\");",
      "std::ifstream in(p);",
      "std::ofstream out(p);",
      "std::fstream both(p);",
      "std::this_thread::sleep_for(std::chrono::milliseconds(5));",
      "std::this_thread::sleep_until(deadline);",
      "::usleep(1000);",
      "nanosleep(&pause, nullptr);",
      "auto t = std::chrono::high_resolution_clock::now();",
      "auto t = std::chrono::system_clock::now();",
      "auto t = std::chrono::steady_clock::now();",
      "std::time_t t = std::time(nullptr);",
      "clock_gettime(CLOCK_MONOTONIC, &now);",
      "return std::filesystem::exists(p);",
      "for (auto& e : std::filesystem::directory_iterator(p)) {}",
  };
  const std::vector<std::string> within_the_seam = {
      "bool open(const char* path);",
      "std::optional<std::string> read(std::string_view name) const;",
      "grow(); open(std::max(capacity, used), used);",
      "Server::Server() : open(std::make_shared<OpenConnections>(cap)) {}",
      "log_ = RunLog::open(p); file.open(p); in->read(b);",
      "os::stat(p, &st); os::readdir(dir); fs::open_file(p, 0); fs::read_file(p);",
      "clock::sleep_for(5ms); co_await async::sleep_for(limit);",
      "struct stat st {}; time::Timestamp at; std::chrono::steady_clock::time_point deadline;",
      "UpdateState Updates::read() const { return {}; }",
  };
  const stdfs::path root = stdfs::temp_directory_path() / ("os-seam-spellings-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  stdfs::create_directories(root);
  std::string text;
  for (const auto& line : past_the_seam) text += line + "\n";
  for (const auto& line : within_the_seam) text += line + "\n";
  std::ofstream(root / "spellings.cpp") << text;
  const auto found = lines_past_the_seam(root);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < past_the_seam.size(); ++i) {
    expected.push_back("spellings.cpp:" + std::to_string(i + 1) + ": " + past_the_seam[i]);
  }
  EXPECT_EQ(found, expected) << joined(found);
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
