// Nothing reaches the disk or a clock but through the seam (core/env.hpp, whose Env
// the file layer core/fs.hpp and core/fs_ops.hpp calls): no operation of
// std::filesystem under any of its names (its `path` and the other types stay free),
// no system call on files or folders (opening, reading, writing, closing, mapping,
// locking, watching, stat of any kind, making and removing, links, permissions,
// syncing, listing a folder) whether written `::open(` or `open(`, no C or C++ file
// stream, no repository opened by libgit2, no reading of a clock of std::chrono or of
// the C library, and no sleep of a thread or of the C library, under any alias
// either. So a test that puts a failing disk or a clock of its own under the system
// reaches every caller. src/ is read whole, src/core too, but the Env's own files.
//
// The ways past the seam that stay are listed in core/env.hpp, each with its reason,
// one a line "//   - <way>: <reason>" below its line "// Past the Env"; a line that
// takes one names it in a comment "// seam: <way>" on the line itself or the line
// above. A marker of a way the header does not list, a marker on no such call, and a
// way the header lists that no line takes all fail: the header's list is what the
// guard lets through.
//
// Read from the sources themselves, with comments and literals set aside, so a new
// direct call fails here, naming its file and line; and from the calls every compiled
// object of the system makes, so a call spelled past that reading fails too, naming its
// object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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
#include "core/process.hpp"
#include "core/text.hpp"
#include "dictation/rule_book.hpp"
#include "progress/run_log.hpp"
#include "support/home_fixture.hpp"

// Named, so its helpers keep apart from a unity batch neighbour's of the same names.
namespace os_seam_test {

namespace stdfs = std::filesystem;
using zenip::text::trim_ascii;

constexpr std::string_view seam_marker = "// seam:";

// The Env's own files, which make the system's calls for everyone else: the Env, and
// the std::filesystem face over it, whose questions ask std::filesystem only of a
// status the Env read (and of the process's working folder).
const std::set<std::string, std::less<>> seam_files = {"core/env.hpp", "core/env.cpp", "core/fs_ops.hpp",
                                                       "core/fs_ops.cpp"};

// Where the seam's header lists the ways past it, relative to the root read.
constexpr std::string_view seam_header = "core/env.hpp";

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

// The system calls on files, folders, clocks and sleeps, written `::name(`: each is past
// the seam (most have a home in the Env; the others are ways its header lists).
// clang-format off
const std::set<std::string, std::less<>> raw_calls = {
    "access", "chdir", "chmod", "chown", "clock_gettime", "clock_nanosleep", "close", "closedir", "copy_file_range",
    "creat", "faccessat", "fallocate", "fchdir", "fchmod", "fchmodat", "fdatasync", "fdopen", "fdopendir", "flock",
    "fopen", "freopen", "fstat", "fstatat", "fstatfs", "fsync", "ftruncate", "ftw", "futimens", "gettimeofday",
    "inotify_add_watch", "inotify_init", "inotify_init1", "inotify_rm_watch", "lchown", "link", "linkat", "lockf",
    "lseek", "lstat", "mkdir", "mkdirat", "mkdtemp", "mkstemp", "mmap", "mremap", "msync", "munmap", "nanosleep",
    "nftw", "open", "openat", "opendir", "posix_fallocate", "pread", "preadv", "pwrite", "pwritev", "read", "readdir",
    "readlink", "readlinkat", "readv", "realpath", "remove", "rename", "renameat", "renameat2", "rmdir", "scandir",
    "sendfile", "sleep", "stat", "statfs", "statvfs", "statx", "symlink", "symlinkat", "sync_file_range", "syncfs",
    "time", "timespec_get", "tmpfile", "tmpnam", "truncate", "unlink", "unlinkat", "usleep", "utime", "utimensat",
    "utimes", "write", "writev"};
// clang-format on

// Those no other function of the system is named after, or whose unqualified call is
// the C library's all the same: called with no qualifier, not as a member and not
// declared, one of these is past the seam too.
// clang-format off
const std::set<std::string, std::less<>> distinct_raw_calls = {
    "chdir", "clock", "clock_gettime", "clock_nanosleep", "closedir", "copy_file_range", "faccessat", "fallocate",
    "fchdir", "fdatasync", "fdopen", "fdopendir", "flock", "fopen", "freopen", "fstat", "fstatat", "fstatfs", "fsync",
    "ftruncate", "gettimeofday", "inotify_add_watch", "inotify_init", "inotify_init1", "inotify_rm_watch", "lockf",
    "lstat", "mkdirat", "mkdtemp", "mkstemp", "mmap", "munmap", "nanosleep", "nftw", "open", "openat", "opendir",
    "posix_fallocate", "preadv", "pwritev", "readdir", "readlinkat", "readv", "realpath", "renameat", "renameat2",
    "scandir", "sendfile", "sleep", "statfs", "statx", "sync_file_range", "syncfs", "time", "timespec_get", "tmpfile",
    "tmpnam", "unlinkat", "usleep", "utimensat", "writev"};
// clang-format on

// The calls of libgit2 that open a repository (or its object folder) at a path: from
// then on libgit2 reads and writes its files with calls of its own.
// clang-format off
const std::set<std::string, std::less<>> repository_opens = {
    "git_clone", "git_index_open", "git_odb_backend_loose", "git_odb_open", "git_repository_discover",
    "git_repository_init", "git_repository_init_ext", "git_repository_open", "git_repository_open_bare",
    "git_repository_open_ext", "git_repository_open_from_worktree", "git_worktree_add"};
// clang-format on

// The file streams of the C++ library: any use under std is past the seam.
const std::set<std::string, std::less<>> file_streams = {"basic_filebuf", "basic_fstream", "basic_ifstream",
                                                         "basic_ofstream", "filebuf", "fstream", "ifstream",
                                                         "ofstream", "wfstream", "wifstream", "wofstream"};

// What the C library offers through std for files, time and sleep (std::remove with
// one argument is the C library's; with more it is the algorithm).
const std::set<std::string, std::less<>> std_c_calls = {"time",   "clock",   "fopen",  "tmpfile",
                                                        "tmpnam", "freopen", "rename", "timespec_get"};
const std::set<std::string, std::less<>> thread_sleeps = {"sleep_for", "sleep_until"};

// Timed waits: what waits for an event only so long, on a clock of its own (the
// system's) and not the Env's. A timer of asio set to a time or for a while, made with
// one or set by a member; a condition variable's wait for or until a time (its lock
// first), a timed mutex's or a semaphore's try; and a poll or select with a limit.
// clang-format off
const std::set<std::string, std::less<>> timer_types = {
    "basic_deadline_timer", "basic_waitable_timer", "deadline_timer", "high_resolution_timer", "steady_timer",
    "system_timer"};
// clang-format on
const std::set<std::string, std::less<>> timer_settings = {"expires_after", "expires_at", "expires_from_now"};
const std::set<std::string, std::less<>> locked_waits = {"wait_for", "wait_until"};
const std::set<std::string, std::less<>> timed_tries = {"try_acquire_for", "try_acquire_until", "try_lock_for",
                                                        "try_lock_until"};
// Each poll of descriptors, with the place of its limit among its arguments.
const std::map<std::string, std::size_t, std::less<>> descriptor_polls = {
    {"epoll_pwait", 3}, {"epoll_wait", 3}, {"poll", 2}, {"ppoll", 2}, {"pselect", 4}, {"select", 4}};
// A poll's limit that is none: -1 waits for the event alone, 0 only looks; a select's
// or ppoll's missing time waits for the event alone.
const std::set<std::string, std::less<>> no_limits = {"-1", "0", "nullptr", "NULL"};

// The network's limits on a connection: a socket's time limits for a read or a write,
// curl's limits on a transfer (any option of a time limit or of a slow transfer's
// time), and a WebSocket stream's limits (its idle and handshake times, and the
// suggested ones that set both).
const std::set<std::string, std::less<>> socket_time_limits = {"SO_RCVTIMEO", "SO_SNDTIMEO"};
const std::set<std::string, std::less<>> stream_time_limits = {"handshake_timeout", "idle_timeout"};
bool is_curl_time_limit(std::string_view option) {
  return option.starts_with("CURLOPT_") &&
         (option.find("TIMEOUT") != std::string_view::npos || option.find("LOW_SPEED_TIME") != std::string_view::npos);
}

// The flags of an open that writes or makes the file.
const std::set<std::string, std::less<>> writing_flags = {"O_APPEND", "O_CREAT", "O_RDWR", "O_TRUNC", "O_WRONLY"};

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

// Every source (.cpp, .hpp, .h, .inc) under `root`, but the Env's own files.
std::vector<Source> read_sources(const stdfs::path& root) {
  std::vector<Source> sources;
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".inc") continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    if (seam_files.contains(file)) continue;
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
// every source (a .hpp, whose names its includers use); and the objects of a clock's
// type a source declares (`steady_clock clk;`), for that source.
struct Aliases {
  std::set<std::string> filesystem{"std::filesystem"};
  std::set<std::string> clocks{"system_clock", "steady_clock", "high_resolution_clock", "file_clock", "utc_clock",
                               "tai_clock", "gps_clock"};
  std::set<std::string> clock_objects;
};

// Each object a line declares of a clock's type: `steady_clock clk;`, `const
// system_clock& clock_in_use`, `auto clk = std::chrono::steady_clock{};`.
void read_clock_objects(const std::string& line, Aliases& aliases) {
  for (const auto& clock : aliases.clocks) {
    const std::string word = last_part(clock);
    for (auto at = line.find(word); at != std::string::npos; at = line.find(word, at + word.size())) {
      if ((at > 0 && is_name_char(line[at - 1])) || is_name_char(line[at + word.size()])) continue;
      std::size_t next = line.find_first_not_of(" \t&*", at + word.size());
      if (next == std::string::npos) continue;
      const std::string name = name_after(line, next);
      if (!name.empty() && name != "const") {
        const auto after = line.find_first_not_of(" \t", next + name.size());
        if (after == std::string::npos || std::string_view(";{=(),").find(line[after]) != std::string_view::npos) {
          aliases.clock_objects.insert(name);
        }
      } else if (line[next] == '{' || line[next] == '(') {
        // A clock made in place: the name it is given comes before the "=".
        const auto equals = line.rfind('=', at);
        if (equals == std::string::npos) continue;
        std::size_t end = line.find_last_not_of(" \t", equals - 1);
        std::size_t start = end;
        while (start > 0 && is_name_char(line[start - 1])) --start;
        if (end != std::string::npos && start <= end) aliases.clock_objects.insert(line.substr(start, end + 1 - start));
      }
    }
  }
}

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
  for (const auto& line : source.code) read_clock_objects(line, aliases);
}

// The way a line's marker names ("// seam: lock" or "// seam: lock: why"), found on the
// line or the one above it; "" when it has none.
std::string marked_way_of(const std::string& line) {
  const auto at = line.find(seam_marker);
  if (at == std::string::npos) return "";
  std::string rest(trim_ascii(std::string_view(line).substr(at + seam_marker.size())));
  return std::string(trim_ascii(rest.substr(0, rest.find(':'))));
}

std::optional<std::string> marked_way(const Source& source, std::size_t index) {
  if (auto way = marked_way_of(source.lines[index]); !way.empty()) return way;
  if (index > 0) {
    if (auto way = marked_way_of(source.lines[index - 1]); !way.empty()) return way;
  }
  return std::nullopt;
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

// The arguments of the call whose parenthesis is at `at`, split at its own commas, each
// trimmed; none when the call does not close on the line.
std::optional<std::vector<std::string>> arguments_at(const std::string& line, std::size_t at) {
  std::vector<std::string> arguments;
  int depth = 0;
  std::size_t start = at + 1;
  for (std::size_t i = at; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        const std::string last(trim_ascii(std::string_view(line).substr(start, i - start)));
        if (!last.empty() || !arguments.empty()) arguments.push_back(last);
        return arguments;
      }
    } else if (c == ',' && depth == 1) {
      arguments.emplace_back(trim_ascii(std::string_view(line).substr(start, i - start)));
      start = i + 1;
    }
  }
  return std::nullopt;
}

// The options of curl that have it open a file by its path, past the Env: its trusted
// certificates, its cookie jar, keys, lists of hosts. Their _BLOB forms take the bytes.
// clang-format off
const std::set<std::string, std::less<>> curl_file_options = {
    "CURLOPT_ALTSVC", "CURLOPT_CAINFO", "CURLOPT_CAPATH", "CURLOPT_COOKIEFILE", "CURLOPT_COOKIEJAR",
    "CURLOPT_CRLFILE", "CURLOPT_EGDSOCKET", "CURLOPT_HSTS", "CURLOPT_ISSUERCERT", "CURLOPT_NETRC_FILE",
    "CURLOPT_PROXY_CAINFO", "CURLOPT_PROXY_CAPATH", "CURLOPT_PROXY_CRLFILE", "CURLOPT_PROXY_ISSUERCERT",
    "CURLOPT_PROXY_SSLCERT", "CURLOPT_PROXY_SSLKEY", "CURLOPT_RANDOM_FILE", "CURLOPT_SSH_KNOWNHOSTS",
    "CURLOPT_SSH_PRIVATE_KEYFILE", "CURLOPT_SSH_PUBLIC_KEYFILE", "CURLOPT_SSLCERT", "CURLOPT_SSLKEY"};
// clang-format on

// Whether a name is a constant of the system's headers (SO_RCVTIMEO, CURLOPT_URL): what an
// option given in a variable is not, so the reading cannot tell what it sets.
bool is_a_constant(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Whether `line` has curl open a file by its path: one of the options above, or an
// option the reading cannot name.
bool curl_opens_a_file(const std::string& line) {
  for (auto at = line.find("curl_easy_setopt"); at != std::string::npos; at = line.find("curl_easy_setopt", at + 1)) {
    const auto after = line.find_first_not_of(" \t", at + 16);
    if ((at > 0 && is_name_char(line[at - 1])) || after == std::string::npos || line[after] != '(') continue;
    const auto arguments = arguments_at(line, after);
    if (!arguments) {
      const std::string_view rest = std::string_view(line).substr(after);
      for (const auto& option : curl_file_options) {
        const auto found = rest.find(option);
        if (found != std::string_view::npos && (found + option.size() >= rest.size() || !is_name_char(rest[found + option.size()]))) {
          return true;
        }
      }
      continue;
    }
    if (arguments->size() >= 2 && (curl_file_options.contains((*arguments)[1]) || !is_a_constant((*arguments)[1]))) {
      return true;
    }
  }
  return false;
}

// Whether an unqualified `open(` at `at` is the system's by its arguments: a path (a
// name, a member of one, a literal, or such a name's `c_str()`) and the flags, with or
// without the mode, the flags in a variable too. A class's own `open(...)` called from
// inside it takes other arguments.
bool opens_a_path(const std::string& line, std::size_t at) {
  if (opens_with_flags(line, at)) return true;
  const auto arguments = arguments_at(line, at);
  if (!arguments || arguments->size() < 2 || arguments->size() > 3) return false;
  std::string path = arguments->front();
  for (const char* call : {".c_str()", ".data()", "->c_str()"}) {
    if (path.ends_with(call)) path.resize(path.size() - std::strlen(call));
  }
  const bool literal = path.size() >= 2 && path.front() == '"' && path.back() == '"';
  return !path.empty() && (literal || std::all_of(path.begin(), path.end(), [](char c) {
                             return is_name_char(c) || c == '.' || c == '>' || c == '-' || c == ':';
                           }));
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
        (name != "open" || opens_a_path(line, after))) {
      return true;
    }
    at += name.size();
  }
  return false;
}

// Whether the `directory_entry` named at `at` (just past its name) is made from a path,
// which asks the system what the path is: `directory_entry(p)`, `directory_entry e{p}`.
bool makes_entry_from_path(const std::string& line, std::size_t at) {
  auto next = line.find_first_not_of(" \t", at);
  if (next != std::string::npos && is_name_char(line[next])) {
    next = line.find_first_not_of(" \t", next + name_after(line, next).size());
  }
  if (next == std::string::npos || (line[next] != '(' && line[next] != '{')) return false;
  const auto arguments = arguments_at(line, next);
  return !arguments || !arguments->empty();
}

// Whether `line` asks a clock object for the time: `clk.now()`, `clock_in_use->now()`.
bool asks_a_clock_object(const std::string& line, const Aliases& aliases) {
  for (auto at = line.find("now"); at != std::string::npos; at = line.find("now", at + 3)) {
    const auto after = line.find_first_not_of(" \t", at + 3);
    if ((at + 3 < line.size() && is_name_char(line[at + 3])) || after == std::string::npos || line[after] != '(')
      continue;
    std::size_t end = at;
    if (end > 0 && line[end - 1] == '.') {
      end -= 1;
    } else if (end > 1 && line.compare(end - 2, 2, "->") == 0) {
      end -= 2;
    } else {
      continue;
    }
    if (aliases.clock_objects.contains(word_before(line, end))) return true;
  }
  return false;
}

// Whether a time given a timer sets no limit: the end of time, or its start (a timer
// that is due at once, as a gate opened).
bool sets_no_limit(const std::string& time) {
  return time.find("::max()") != std::string::npos || time.find("::min()") != std::string::npos;
}

// Whether the name at `at` is a member's, called through `.` or `->`.
bool called_as_member(const std::string& line, std::size_t at) {
  const auto before = at == 0 ? std::string::npos : line.find_last_not_of(" \t", at - 1);
  if (before == std::string::npos) return false;
  return line[before] == '.' || (line[before] == '>' && before > 0 && line[before - 1] == '-');
}

// Whether `line` waits for an event with a time limit of the system's clock: see the
// sets above. A call whose arguments go on past its line counts as one that has a limit.
bool waits_timed(const std::string& line) {
  for (std::size_t at = 0; at < line.size();) {
    if (!is_name_char(line[at]) || (at > 0 && is_name_char(line[at - 1]))) {
      ++at;
      continue;
    }
    const std::string name = name_after(line, at);
    const std::size_t end = at + name.size();
    at = end;
    const auto after = line.find_first_not_of(" \t", end);
    const bool called = after != std::string::npos && line[after] == '(';
    if (timer_types.contains(name)) {
      // A timer made here with a time: `steady_timer pause(executor, limit)`.
      auto open = line.find_first_not_of(" \t", end);
      if (open != std::string::npos && line[open] == '<') open = line.find('>', open);
      if (open == std::string::npos) continue;
      open = line.find_first_not_of(" \t>", open);
      if (open == std::string::npos || !is_name_char(line[open])) continue;
      open = line.find_first_not_of(" \t", open + name_after(line, open).size());
      if (open == std::string::npos || (line[open] != '(' && line[open] != '{')) continue;
      const auto arguments = arguments_at(line, open);
      if (!arguments || (arguments->size() >= 2 && !sets_no_limit((*arguments)[1]))) return true;
      continue;
    }
    if (stream_time_limits.contains(name) && called_as_member(line, at - name.size()) && after != std::string::npos &&
        line[after] == '=' && (after + 1 >= line.size() || line[after + 1] != '=')) {
      return true;  // a stream's limit set: `timeouts.idle_timeout = limit`
    }
    if (name == "suggested" && called && std::string_view(line).substr(0, at - name.size()).ends_with("timeout::")) {
      return true;  // a WebSocket stream's suggested limits
    }
    if (!called) continue;
    const auto arguments = arguments_at(line, after);
    const bool member = called_as_member(line, at - name.size());
    if (member && timer_settings.contains(name)) {
      if (!arguments || arguments->empty() || !sets_no_limit(arguments->front())) return true;
    } else if (member && locked_waits.contains(name)) {
      if (!arguments || arguments->size() >= 2) return true;  // a condition variable's: its lock, then the time
    } else if (member && timed_tries.contains(name)) {
      return true;
    } else if (!member && descriptor_polls.contains(name)) {
      const std::size_t start = at - name.size();
      const auto before = start == 0 ? std::string::npos : line.find_last_not_of(" \t", start - 1);
      const bool qualified =
          before != std::string::npos && line[before] == ':' && !qualifier_before(line, before - 1).empty();
      const bool declared = before != std::string::npos && is_name_char(line[before]) &&
                            !words_before_a_call.contains(word_before(line, before + 1));
      if (qualified || declared) continue;
      const std::size_t limit = descriptor_polls.find(name)->second;
      if (!arguments || arguments->size() <= limit || !no_limits.contains((*arguments)[limit])) return true;
    } else if (!member && name == "setsockopt") {
      // A call whose arguments go on past its line is read from what the line holds.
      const std::string_view rest = std::string_view(line).substr(after);
      for (const auto& option : socket_time_limits) {
        if (arguments ? arguments->size() >= 3 && (*arguments)[2] == option : rest.find(option) != std::string_view::npos) {
          return true;
        }
      }
      // An option in a variable may be a limit: the reading cannot tell which.
      if (arguments && arguments->size() >= 3 && !is_a_constant((*arguments)[2])) return true;
    } else if (!member && name == "curl_easy_setopt") {
      if (arguments ? arguments->size() >= 2 && is_curl_time_limit((*arguments)[1])
                    : std::string_view(line).substr(after).find("TIMEOUT") != std::string_view::npos) {
        return true;
      }
    } else if (name == "posix_spawn_file_actions_addopen") {
      // A child's file opened as it starts, past the Env: to write it is a file made.
      if (!arguments) return true;
      for (const auto& argument : *arguments) {
        for (const auto& flag : writing_flags) {
          if (argument.find(flag) != std::string::npos) return true;
        }
      }
    }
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
    if (aliases.filesystem.contains(qualifier) && name == "directory_entry" &&
        makes_entry_from_path(line, at + 2 + name.size())) {
      return true;
    }
    if (name == "now" && !qualifier.empty() && aliases.clocks.contains(last_part(qualifier))) return true;
    if (qualifier == "std" && file_streams.contains(name)) return true;
    if (last_part(qualifier) == "this_thread" && thread_sleeps.contains(name)) return true;
    const auto after = line.find_first_not_of(" \t", at + 2 + name.size());
    const bool called = after != std::string::npos && line[after] == '(';
    if (called && qualifier.empty() && (raw_calls.contains(name) || repository_opens.contains(name))) return true;
    if (called && qualifier == "std" && std_c_calls.contains(name)) return true;
    if (called && qualifier == "std" && name == "remove") {
      const auto arguments = arguments_at(line, after);
      if (arguments && arguments->size() == 1) return true;
    }
  }
  return waits_timed(line) || curl_opens_a_file(line) || asks_a_clock_object(line, aliases) || calls_unqualified(line, distinct_disk_operations) ||
         calls_unqualified(line, distinct_raw_calls) || calls_unqualified(line, repository_opens);
}

// What a reading of a tree finds: the lines past the seam that no marker of a listed
// way lets through ("file:line: text"), the markers that let nothing through, and the
// listed ways that marked lines take.
struct SeamReading {
  std::vector<std::string> past;
  std::vector<std::string> idle_markers;
  std::set<std::string> ways_taken;
};

// The ways past the seam that the header lists: each line "//   - <way>: <reason>" of
// the comment that follows its line starting "// Past the Env". None without a header.
std::set<std::string> listed_ways(const stdfs::path& header) {
  std::set<std::string> ways;
  std::ifstream in(header);
  bool in_list = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("// Past the Env")) {
      in_list = true;
    } else if (in_list && !line.starts_with("//")) {
      break;
    } else if (in_list && line.starts_with("//   - ") && line.find(':') != std::string::npos) {
      ways.insert(std::string(trim_ascii(line.substr(7, line.find(':') - 7))));
    }
  }
  return ways;
}

// Reads every source under `root` (the Env's own files aside) against the listed ways.
SeamReading read_seam(const stdfs::path& root, const std::set<std::string>& ways) {
  const std::vector<Source> sources = read_sources(root);
  Aliases shared;
  for (const auto& source : sources) {
    if (source.file.ends_with(".hpp")) read_aliases(source, shared);
  }
  SeamReading reading;
  for (const auto& source : sources) {
    Aliases aliases = shared;
    read_aliases(source, aliases);
    std::set<std::size_t> let_through;  // the lines whose markers mark a call
    for (std::size_t i = 0; i < source.code.size(); ++i) {
      if (!reaches_system(source.code[i], aliases)) continue;
      const std::string place =
          source.file + ":" + std::to_string(i + 1) + ": " + std::string(trim_ascii(source.lines[i]));
      const auto way = marked_way(source, i);
      if (!way) {
        reading.past.push_back(place);
        continue;
      }
      let_through.insert(marked_way_of(source.lines[i]).empty() ? i - 1 : i);
      if (ways.contains(*way)) {
        reading.ways_taken.insert(*way);
      } else {
        reading.past.push_back(place + "  (" + seam_header.data() + " lists no way \"" + *way + "\")");
      }
    }
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
      if (!marked_way_of(source.lines[i]).empty() && !let_through.contains(i)) {
        reading.idle_markers.push_back(source.file + ":" + std::to_string(i + 1) + ": " +
                                       std::string(trim_ascii(source.lines[i])));
      }
    }
  }
  return reading;
}

// The lines under `root` that reach the system past the seam, against the ways the
// header of `root` (core/env.hpp) lists.
std::vector<std::string> lines_past_the_seam(const stdfs::path& root) {
  return read_seam(root, listed_ways(root / seam_header)).past;
}

std::string joined(const std::vector<std::string>& lines, const std::string& folder = "") {
  std::string text;
  for (const auto& line : lines) text += "  " + folder + line + "\n";
  return text;
}

TEST(OsSeam, NothingReachesTheSystemButThroughTheSeamOrAWayItsHeaderLists) {
  const stdfs::path sources(ZENIP_SOURCE_DIR);
  const std::set<std::string> ways = listed_ways(sources / "src" / seam_header);
  ASSERT_FALSE(ways.empty()) << "src/" << seam_header << " lists no way past the seam";
  std::set<std::string> taken;
  for (const char* folder : {"src", "app_shell"}) {
    const SeamReading reading = read_seam(sources / folder, ways);
    EXPECT_TRUE(reading.past.empty()) << reading.past.size() << " lines of " << folder
                                      << "/ reach the disk or a clock past the Env of src/" << seam_header
                                      << " (a call that must stay names its way, one the header lists, in a comment \""
                                      << seam_marker << " <way>\"):\n"
                                      << joined(reading.past, std::string(folder) + "/");
    EXPECT_TRUE(reading.idle_markers.empty()) << "markers on lines that make no call past the seam:\n"
                                              << joined(reading.idle_markers, std::string(folder) + "/");
    taken.insert(reading.ways_taken.begin(), reading.ways_taken.end());
  }
  // The header lists what the guard lets through, and no more.
  std::vector<std::string> untaken;
  std::set_difference(ways.begin(), ways.end(), taken.begin(), taken.end(), std::back_inserter(untaken));
  EXPECT_TRUE(untaken.empty()) << "src/" << seam_header << " lists ways past the seam that no line takes:\n"
                               << joined(untaken);
}

// What spelling hides, seen in the compiled objects: each call of the system that the
// Env stands for, or that a way past it names (files, folders, links, stat of any kind,
// closing, clocks, sleeps, timed waits, locks, watches, mappings, a file opened by a
// child as it starts or by curl, a repository of libgit2, std::filesystem's operations
// and the file streams), that an object of the system's own code calls stands on a
// line of that object's own sources that the reading above sees as past the seam,
// under a listed way (or in the Env's own files). Every object of the build that is
// compiled from src/ or app_shell/ is read: the libraries, the entry's main.cpp and the
// desktop app's shell. A call spelled so that the reading misses it (through a macro,
// a function pointer, a temporary clock, an option in a variable) fails here, naming
// the object and the call.
//
// Read from the objects' relocations, so each call is told by the function that makes
// it: a call made by a library's own function (Asio's, Beast's, CLI11's, spdlog's,
// fmt's, toml++'s, its templates and inline functions kept in their own sections) is
// the library's, which no line of ours makes. What such a function leaves in our code
// when it is inlined there is ours, and its line is one the reading sees: a clock read
// by a timed wait's timer or condition variable (a line of the way "timed wait" or
// "real time"), a socket's option set through asio (`set_option`), a socket of asio
// closed as it goes.
struct CompiledCall {
  std::string name;                    // as the failure names it: "open", "steady_clock::now"
  std::vector<std::string> words;      // what a line that makes it names
};

// The call a relocation's symbol (demangled) is, if it is one of the calls above.
std::optional<CompiledCall> compiled_call(std::string symbol) {
  // clang-format off
  static const std::set<std::string, std::less<>> c_calls = {
      "access", "chdir", "chmod", "chown", "clock_gettime", "clock_nanosleep", "close", "closedir", "copy_file_range",
      "creat", "epoll_pwait", "epoll_wait", "faccessat", "fallocate", "fchdir", "fchmod", "fchmodat", "fdatasync",
      "fdopen", "fdopendir", "flock", "fopen", "freopen", "fstat", "fstatat", "fstatfs", "fsync", "ftruncate",
      "futimens", "gettimeofday", "inotify_add_watch", "inotify_init", "inotify_init1", "inotify_rm_watch", "lchown",
      "link", "linkat", "lockf", "lseek", "lstat", "mkdir", "mkdirat", "mkdtemp", "mkstemp", "mmap", "mremap", "msync",
      "munmap", "nanosleep", "nftw", "open", "openat", "opendir", "poll", "posix_fallocate",
      "posix_spawn_file_actions_addopen", "ppoll", "pread", "preadv", "pselect", "pwrite", "pwritev", "read", "readdir",
      "readlink", "readlinkat", "readv", "realpath", "remove", "rename", "renameat", "renameat2", "rmdir", "scandir",
      "select", "sendfile", "setsockopt", "sleep", "stat", "statfs", "statvfs", "statx", "symlink", "symlinkat",
      "sync_file_range", "syncfs", "time", "timespec_get", "tmpfile", "tmpnam", "truncate", "unlink", "unlinkat",
      "usleep", "utime", "utimensat", "utimes", "write", "writev", "curl_easy_setopt"};
  // clang-format on
  if (const auto at = symbol.find('@'); at != std::string::npos) symbol.resize(at);
  std::string plain = symbol.ends_with("64") ? symbol.substr(0, symbol.size() - 2) : symbol;
  if (c_calls.contains(plain)) return CompiledCall{plain, {plain}};
  if (repository_opens.contains(symbol)) return CompiledCall{symbol, {symbol}};
  for (const char* clock : {"steady_clock", "system_clock", "high_resolution_clock"}) {
    if (symbol == "std::chrono::_V2::" + std::string(clock) + "::now()") return CompiledCall{std::string(clock) + "::now", {"now"}};
  }
  if (symbol.starts_with("std::this_thread::__sleep_for(")) return CompiledCall{"this_thread::sleep_for", {"sleep_for"}};
  if (symbol.starts_with("std::filesystem::")) {
    std::string name = symbol.substr(0, symbol.find('('));
    for (std::size_t at; (at = name.find("__cxx11::")) != std::string::npos;) name.erase(at, 9);
    const std::string last = last_part(name);
    if (disk_operations.contains(last)) return CompiledCall{"filesystem::" + last, {last}};
  }
  for (const auto& stream : file_streams) {
    if (symbol.starts_with("std::" + stream + "<")) {
      const std::string word = stream.starts_with("basic_") ? stream.substr(6) : stream;
      return CompiledCall{"std::" + word, {word, stream}};
    }
  }
  return std::nullopt;
}

// The functions of the libraries whose headers our objects compile in, by their
// mangled names: a section of one of them holds only that library's code.
// A template of the standard library made for a library's own type (a std::function
// of a CLI11 validator) is that library's too, unless it holds one of ours.
bool a_librarys_function(std::string_view mangled) {
  static const std::vector<std::string> spaces = {"5boost", "3CLI", "6spdlog", "3fmt", "4toml"};
  if (mangled.starts_with("boost_asio_")) return true;
  for (const auto& space : spaces) {
    if (mangled.starts_with("_ZN" + space) || mangled.starts_with("_ZNK" + space)) return true;
  }
  if (mangled.starts_with("_ZN9__gnu_cxx")) return true;
  const bool the_standards = mangled.starts_with("_ZNSt") || mangled.starts_with("_ZNKSt") || mangled.starts_with("_ZSt");
  if (!the_standards || mangled.find("5zenip") != std::string_view::npos) return false;
  return std::any_of(spaces.begin(), spaces.end(),
                     [&](const std::string& space) { return mangled.find(space) != std::string_view::npos; });
}

// The calls of the list that the object's own code makes, each once, from its
// relocations (`readelf -rW -C`): "Relocation section '.rela.text.<function>'" and then
// one line per relocation, the symbol's name after its value.
std::map<std::string, CompiledCall> compiled_calls_of(const stdfs::path& object) {
  zenip::process::Command command;
  command.argv = {"readelf", "-rW", "-C", object.string()};
  const zenip::process::Result result = zenip::process::run(command);
  EXPECT_TRUE(result.success()) << "readelf " << object << ": " << result.stderr_text;
  std::map<std::string, CompiledCall> calls;
  std::istringstream lines(result.stdout_text);
  bool librarys = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Relocation section '")) {
      const std::string section = line.substr(20, line.find('\'', 20) - 20);
      librarys = section.starts_with(".rela.text.") && a_librarys_function(section.substr(11));
      continue;
    }
    if (librarys) continue;
    std::istringstream fields(line);
    std::string offset, info, type, value;
    if (!(fields >> offset >> info >> type >> value) || !type.starts_with("R_")) continue;
    std::string symbol;
    std::getline(fields, symbol);
    symbol = std::string(trim_ascii(symbol));
    if (const auto addend = symbol.rfind(" + "); addend != std::string::npos) symbol.resize(addend);
    if (const auto addend = symbol.rfind(" - "); addend != std::string::npos) symbol.resize(addend);
    if (auto call = compiled_call(symbol)) calls.emplace(call->name, *call);
  }
  return calls;
}

// The sources (relative to the source root) an object of the build was compiled from,
// each "src/..." or "app_shell/...": a unity batch's, read from its batch file beside
// it; else the one its place in the build folder names (CMakeFiles/<target>.dir/<the
// source's path in the tree>.o, read from the build folder down, as the tree may itself
// stand in a folder named src). Any other source (a test's, a benchmark's, a tool's, a
// generated file) is named as it is.
std::vector<std::string> sources_of_object(const stdfs::path& build, const stdfs::path& sources,
                                           const stdfs::path& object) {
  std::vector<std::string> found;
  if (object.filename().string().starts_with("unity_") && object.parent_path().filename() == "Unity") {
    std::ifstream in(object.parent_path() / object.stem());
    for (std::string line; std::getline(in, line);) {
      const auto open = line.find('"');
      const auto close = line.rfind('"');
      if (line.starts_with("#include") && open != close) {
        const stdfs::path included = line.substr(open + 1, close - open - 1);
        found.push_back(included.lexically_relative(sources).generic_string());
      }
    }
    return found;
  }
  const stdfs::path inside = object.lexically_relative(build / "CMakeFiles");
  stdfs::path source;
  for (auto piece = std::next(inside.begin()); piece != inside.end(); ++piece) source /= *piece;
  const std::string path = source.generic_string();
  found.push_back(path.substr(0, path.size() - 2));
  return found;
}

bool is_the_systems(const std::string& file) { return file.starts_with("src/") || file.starts_with("app_shell/"); }

// Whether `code` names `call` as a word.
bool names_call(const std::string& code, const std::string& call) {
  for (auto at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
    const bool starts = at == 0 || !is_name_char(code[at - 1]);
    const bool ends = at + call.size() >= code.size() || !is_name_char(code[at + call.size()]);
    if (starts && ends) return true;
  }
  return false;
}

// The sources of the system's code read for the compiled check, by their path from the
// source root.
struct SourceTree {
  std::map<std::string, Source> by_file;
  Aliases shared;
  std::set<std::string> ways;
};

SourceTree read_source_tree(const stdfs::path& sources) {
  SourceTree tree;
  tree.ways = listed_ways(sources / "src" / seam_header);
  for (const char* folder : {"src", "app_shell"}) {
    if (!stdfs::exists(sources / folder)) continue;
    for (auto& source : read_sources(sources / folder)) {
      tree.by_file.emplace(std::string(folder) + "/" + source.file, std::move(source));
    }
  }
  for (const auto& [file, source] : tree.by_file) {
    if (file.ends_with(".hpp")) read_aliases(source, tree.shared);
  }
  return tree;
}

// The calls the reading tells apart by their arguments (a socket's option, a poll's
// limit, a child's file, curl's option): a line that calls one is one the reading
// judged, past the seam or not.
const std::set<std::string, std::less<>> judged_by_arguments = {
    "curl_easy_setopt", "epoll_pwait", "epoll_wait", "poll", "posix_spawn_file_actions_addopen", "ppoll",
    "pselect", "select", "setsockopt"};

// Whether `code` calls `name`: the name as a word, then its parenthesis.
bool calls_by_name(const std::string& code, const std::string& name) {
  for (auto at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    const bool starts = at == 0 || !is_name_char(code[at - 1]);
    const auto after = code.find_first_not_of(" \t", at + name.size());
    if (starts && after != std::string::npos && code[after] == '(') return true;
  }
  return false;
}

// Whether a line of `files` makes `call` the way the reading sees it (see above).
bool seen_in_sources(const SourceTree& tree, const std::vector<std::string>& files, const CompiledCall& call) {
  const bool reads_a_clock = call.name.ends_with("::now") || call.name == "clock_gettime";
  const bool judged = judged_by_arguments.contains(call.name);
  for (const auto& file : files) {
    const auto source = tree.by_file.find(file);
    if (source == tree.by_file.end()) continue;
    Aliases aliases = tree.shared;
    read_aliases(source->second, aliases);
    for (std::size_t i = 0; i < source->second.code.size(); ++i) {
      const std::string& code = source->second.code[i];
      if ((call.name == "setsockopt" && names_call(code, "set_option")) ||
          (call.name == "close" && (code.find("asio::") != std::string::npos || names_call(code, "tcp")))) {
        return true;
      }
      if (judged && calls_by_name(code, call.name)) return true;
      if (!reaches_system(code, aliases)) continue;
      const auto way = marked_way(source->second, i);
      if (!way || !tree.ways.contains(*way)) continue;
      if (reads_a_clock && (*way == "timed wait" || *way == "real time")) return true;
      for (const auto& word : call.words) {
        if (names_call(code, word)) return true;
      }
    }
  }
  return false;
}

// The calls of `object` that no line of its sources is seen to make: "object (first
// source...): call" a line. Nothing for an object of the Env's own files, or of no
// source of the system's.
std::string unseen_calls(const SourceTree& tree, const stdfs::path& object, const std::vector<std::string>& files,
                         const std::string& name) {
  const bool the_envs = std::any_of(files.begin(), files.end(), [](const std::string& file) {
    return file.starts_with("src/") && seam_files.contains(file.substr(4));
  });
  if (the_envs || std::none_of(files.begin(), files.end(), is_the_systems)) return "";
  std::string unseen;
  for (const auto& [_, call] : compiled_calls_of(object)) {
    if (!seen_in_sources(tree, files, call)) unseen += "  " + name + " (" + files.front() + "...): " + call.name + "\n";
  }
  return unseen;
}

TEST(OsSeam, EveryCompiledCallPastTheSeamStandsOnALineTheReadingSees) {
  const stdfs::path sources(ZENIP_SOURCE_DIR);
  const stdfs::path build = stdfs::path(ZENIP_BINARY).parent_path();
  const SourceTree tree = read_source_tree(sources);
  std::size_t objects = 0;
  std::set<std::string> read_from;
  std::string unseen;
  for (const auto& entry : stdfs::recursive_directory_iterator(build / "CMakeFiles")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".o") continue;
    const std::vector<std::string> files = sources_of_object(build, sources, entry.path());
    if (std::none_of(files.begin(), files.end(), is_the_systems)) continue;
    ++objects;
    for (const auto& file : files) read_from.insert(file.substr(0, file.find('/')) + (file == "src/main.cpp" ? "/main.cpp" : ""));
    unseen += unseen_calls(tree, entry.path(), files, entry.path().lexically_relative(build).string());
  }
  EXPECT_GT(objects, 3u) << "no object of the system's sources in " << build / "CMakeFiles";
  EXPECT_TRUE(read_from.contains("src/main.cpp")) << "the entry's object is not read";
  if (stdfs::exists(build / "zenip_app")) {
    EXPECT_TRUE(read_from.contains("app_shell")) << "the app's objects are not read";
  }
  EXPECT_TRUE(unseen.empty()) << "objects calling past the seam where no line their sources hold is read so:\n"
                              << unseen;
}

// The compiled check on an object of its own: each of these nine spellings gets past
// the reading of the sources, and each call is named from the object (the test of a
// file's kind with the status it asks for).
TEST(OsSeam, NamesEveryCallASpellingHidesFromTheReading) {
  const stdfs::path root = stdfs::temp_directory_path() / ("os-seam-compiled-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  stdfs::create_directories(root / "src" / "core");
  std::ofstream(root / "src" / "core" / "env.hpp") << "// Past the Env, each for its reason:\n"
                                                      "//   - timed wait: a wait with a limit.\n";
  const std::string hidden =
      "#include <chrono>\n#include <ctime>\n#include <fcntl.h>\n#include <sys/socket.h>\n#include <sys/stat.h>\n"
      "#include <sys/time.h>\n#include <unistd.h>\n#include <filesystem>\n"
      "#define OPEN_IT ::open\n"
      "#define CLOCK_IT ::clock_gettime\n"
      "int a(const char* p) { return OPEN_IT(p, O_RDONLY); }\n"
      "int b(timespec* t) { return CLOCK_IT(CLOCK_MONOTONIC, t); }\n"
      "long c() { return std::chrono::steady_clock{}.now().time_since_epoch().count(); }\n"
      "long d() { decltype(std::chrono::system_clock{}) clk; return clk.now().time_since_epoch().count(); }\n"
      "#define LIMIT_IT ::setsockopt\n"
      "int e(int fd, timeval* limit) { return LIMIT_IT(fd, SOL_SOCKET, SO_RCVTIMEO, limit, sizeof *limit); }\n"
      "int f(const char* p, struct stat* st) { int (*ask)(const char*, struct stat*) = ::stat; return ask(p, st); }\n"
      "int g() { auto pause = &::usleep; return pause(1); }\n"
      "int h(int fd) { static int (*const shut[])(int) = {::close}; return shut[0](fd); }\n"
      "#define DISK std::filesystem\n"
      "bool j(const char* p) { std::error_code e; return DISK::is_regular_file(DISK::path(p), e); }\n";
  std::ofstream(root / "src" / "hidden.cpp") << hidden;
  // The reading of the sources sees none of them.
  EXPECT_EQ(lines_past_the_seam(root / "src"), std::vector<std::string>{});
  zenip::process::Command compile;
  compile.argv = {ZENIP_CXX_COMPILER, "-std=c++23", "-c", (root / "src" / "hidden.cpp").string(), "-o",
                  (root / "hidden.o").string()};
  const auto compiled = zenip::process::run(compile);
  ASSERT_TRUE(compiled.success()) << compiled.stderr_text;
  const SourceTree tree = read_source_tree(root);
  EXPECT_EQ(unseen_calls(tree, root / "hidden.o", {"src/hidden.cpp"}, "hidden.o"),
            "  hidden.o (src/hidden.cpp...): clock_gettime\n"
            "  hidden.o (src/hidden.cpp...): close\n"
            "  hidden.o (src/hidden.cpp...): filesystem::is_regular_file\n"
            "  hidden.o (src/hidden.cpp...): filesystem::status\n"
            "  hidden.o (src/hidden.cpp...): open\n"
            "  hidden.o (src/hidden.cpp...): setsockopt\n"
            "  hidden.o (src/hidden.cpp...): stat\n"
            "  hidden.o (src/hidden.cpp...): steady_clock::now\n"
            "  hidden.o (src/hidden.cpp...): system_clock::now\n"
            "  hidden.o (src/hidden.cpp...): usleep\n");
  stdfs::remove_all(root);
}

// The reading itself, on a small tree: each way past the seam is found with its line,
// in src/core too, and the path type, lexical questions, the seam's own functions and
// files, comments, literals and lines marked with a way the header lists are not; a
// marker of a way it does not list lets nothing through, and one on a line that makes
// no such call is told.
TEST(OsSeam, FindsEachWayPastTheSeamInATree) {
  const stdfs::path root = stdfs::temp_directory_path() / ("os-seam-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    stdfs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("core/env.hpp",
        "// The seam.\n"
        "//\n"
        "// Past the Env, each for its reason:\n"
        "//   - signal handler: the one write of a signal handler.\n"
        "//   - lock: an advisory lock, which asks nothing of a file's bytes.\n"
        "//   - watch: a way no line takes.\n"
        "//\n"
        "// Not a way: what follows the list.\n"
        "int fd = ::open(name, 0);\n");
  write("core/env.cpp", "int Env::open(const char* p, int f, unsigned m) noexcept { return ::open(p, f, m); }\n");
  write("core/trash.cpp", "const std::time_t now = std::time(nullptr);\n");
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
        "::write(fd, b, 1);  // seam: signal handler\n"
        "// seam: lock: the next line takes the lock\n"
        "::flock(fd, LOCK_EX);\n"
        "for (auto& e : std::filesystem::recursive_directory_iterator(p)) {}\n"  // 19
        "std::filesystem::file_status st; std::filesystem::perms m; os::close(fd);\n"
        "if (is_regular_file(p) || entry.is_directory() || e->is_symlink() || fs::is_directory(p)) {}\n"  // 21
        "bool good = exists(p) && status(code);\n"
        "::rename(a, b);  // seam: a way of its own\n"  // 23
        "int quiet = 0;  // seam: lock\n");             // 24
  write("b/other.cpp",
        "namespace files = ::std::filesystem;\n"
        "void f() { files::remove_all(p); }\n"   // 2
        "using namespace std::filesystem;\n"     // 3
        "using std::filesystem::copy_file;\n");  // 4
  const SeamReading reading = read_seam(root, listed_ways(root / "core/env.hpp"));
  std::vector<std::string> places;
  for (const auto& line : reading.past) places.push_back(line.substr(0, line.find(": ")));
  EXPECT_EQ(places,
            (std::vector<std::string>{"a/uses.cpp:2", "a/uses.cpp:3", "a/uses.cpp:4", "a/uses.cpp:7", "a/uses.cpp:8",
                                      "a/uses.cpp:9", "a/uses.cpp:19", "a/uses.cpp:21", "a/uses.cpp:23",
                                      "b/other.cpp:2", "b/other.cpp:3", "b/other.cpp:4", "core/trash.cpp:1"}))
      << joined(reading.past);
  ASSERT_EQ(reading.past.size(), 13u);
  EXPECT_EQ(reading.past.front(), "a/uses.cpp:2: bool here(const stdfs::path& p) { return stdfs::exists(p); }");
  EXPECT_EQ(reading.past[8],
            "a/uses.cpp:23: ::rename(a, b);  // seam: a way of its own  (core/env.hpp lists no way \"a "
            "way of its own\")");
  EXPECT_EQ(listed_ways(root / "core/env.hpp"), (std::set<std::string>{"lock", "signal handler", "watch"}));
  EXPECT_EQ(reading.ways_taken, (std::set<std::string>{"lock", "signal handler"}));
  EXPECT_EQ(reading.idle_markers, (std::vector<std::string>{"a/uses.cpp:24: int quiet = 0;  // seam: lock"}));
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
      "std::time_t t = time(nullptr);",
      "std::clock_t used = clock();",
      "sleep(1);",
      "std::chrono::steady_clock clk; auto t = clk.now();",
      "timespec_get(&now, TIME_UTC);",
      "std::rename(a, b);",
      "::remove(p);",
      "FILE* scratch = tmpfile();",
      "int fd = open(path, flags);",
      "::close(fd);",
      "::flock(fd, LOCK_EX | LOCK_NB);",
      "int watch = ::inotify_add_watch(queue, p, mask);",
      "void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);",
      "::writev(fd, parts, 2);",
      "std::filesystem::directory_entry entry = std::filesystem::directory_entry(path);",
      "git_repository_open_ext(&repository, path, 0, nullptr);",
      "std::remove(p);",
      "::chdir(path.c_str());",
      "asio::steady_timer pause(executor, accept_pause);",
      "boost::asio::basic_waitable_timer<Clock> timer{executor, std::chrono::seconds(1)};",
      "stream.expires_after(std::chrono::seconds(5));",
      "impl->tick.expires_at(deadline);",
      "wake_.wait_for(lock, retry_period, ready);",
      "if (!ready.wait_until(guard, deadline, [&] { return closed; })) {}",
      "if (!held.try_lock_for(limit)) {}",
      "int got = ::poll(fds, 2, remaining_ms(deadline));",
      "int n = poll(&pfd, 1, 100);",
      "::epoll_wait(queue, events, 16, wait_ms);",
      "posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);",
      "::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);",
      "if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||",
      "setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);",
      "curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(config.timeout.count()));",
      "curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(x.limits.connect.count()));",
      "curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left));",
      "curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);",
      "if (ca) curl_easy_setopt(handle, CURLOPT_CAINFO, ca->c_str());",
      "curl_easy_setopt(h, CURLOPT_COOKIEJAR, jar.c_str());",
      "curl_easy_setopt(h, option, value);",
      "::setsockopt(fd, SOL_SOCKET, option, &limit, sizeof limit);",
      "timeouts.idle_timeout = channel_idle();",
      "options.handshake_timeout = std::chrono::seconds(30);",
      "auto limits = websocket::stream_base::timeout::suggested(beast::role_type::server);",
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
      "auto kept = std::remove(names.begin(), names.end(), name); Meter meter; meter.now();",
      "time::Timestamp at = time::Timestamp::now(); auto day = clock::system_now();",
      "os::close(fd); fs::remove(p, error); queue.close();",
      "void entry_lines(const std::filesystem::directory_entry& entry, std::filesystem::directory_entry other);",
      "asio::steady_timer gate(strand, asio::steady_timer::time_point::max()); asio::steady_timer tick;",
      "gate_.expires_at(asio::steady_timer::time_point::min()); wake_.wait(lock, ready);",
      "::poll(fds, 3, -1); ::poll(&mounts, 1, 0); int poll(int limit);",
      "posix_spawn_file_actions_addopen(&actions_, 0, \"/dev/null\", O_RDONLY, 0);",
      "bool shown = co_await sent->confirmation.wait_for(std::chrono::seconds(3)); actions.chdir(dir);",
      "auto event = events_.wait_until(next_tick); co_await connection.wait_for_drain();",
      "clock::wait_until(wake_, guard, deadline, ready); void chdir(const std::filesystem::path& dir);",
      "::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on); ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, 4);",
      "curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()); curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);",
      "curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &trusted); curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, 0L);",
      "if (timeouts.idle_timeout == none) {} auto idle = timeouts.idle_timeout; bool idle_timeout = false;",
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
