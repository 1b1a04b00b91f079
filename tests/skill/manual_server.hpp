#pragma once
// The manual's examples tried on a real server: a repository with the book docs/plan
// and a branch parser-split, a server on a home of its own, and the commands run as an
// agent of Claude Code outside herdr would run them, with the helpers that read what
// the manual says.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "core/json.hpp"
#include "core/process.hpp"
#include "git/fixture.hpp"
#include "skill/skill.hpp"
#include "skill/skill_markdown.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::skill {

namespace stdfs = std::filesystem;
using zenip::testing::eventually;
using zenip::testing::LineClient;
using zenip::testing::ServerProcess;
using zenip::testing::TempDir;
using zenip::testing::write_text;

inline std::string manual_page(std::string_view name) {
  for (const auto& file : skill_files()) {
    if (file.name == name) return std::string(file.text);
  }
  ADD_FAILURE() << "the skill has no " << name;
  return {};
}

// The section under `heading` (a whole heading line such as "## Glossary"), up to the
// next heading of its level or above; headings inside fences count too, which the
// manual's sections never hold.
inline std::string section_of(const std::string& text, const std::string& heading) {
  const auto start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  const std::size_t level = heading.find(' ');
  std::size_t end = start + heading.size() + 2;
  while ((end = text.find("\n#", end)) != std::string::npos) {
    const std::size_t marks = text.find_first_not_of('#', end + 1) - (end + 1);
    if (marks <= level && text[end + 1 + marks] == ' ') break;
    ++end;
  }
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The text with every run of white space as one blank: the manual wraps its lines
// anywhere, a statement is checked whatever the wrapping.
inline std::string flowing(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

inline bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
inline bool says(std::string_view page, std::string_view statement) {
  for (const auto& file : skill_files()) {
    if (file.name == page) return holds(flowing(file.text), flowing(statement));
  }
  return false;
}

inline std::string text_of(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  const auto* member = object ? object->if_contains(key) : nullptr;
  return member && member->is_string() ? std::string(member->as_string()) : std::string();
}

struct Ran {
  std::optional<int> code;
  std::string out, err;
  json::value json() const {
    try {
      return json::parse(out);
    } catch (...) {
      ADD_FAILURE() << "no JSON: " << out << err;
      return nullptr;
    }
  }
};

inline std::string said(const Ran& ran) { return ran.out + ran.err; }

// The commands a page shows whose line holds `part`, in the page's order.
inline std::vector<testing::ShownCommand> shown_with(std::string_view page, std::string_view part) {
  std::vector<testing::ShownCommand> found;
  for (const auto& shown : testing::shown_commands(manual_page(page))) {
    if (holds(shown.text, part)) found.push_back(shown);
  }
  return found;
}

// A shown command with the ids of its example (c12) put as the fixture made them.
inline std::vector<std::string> with_ids(std::vector<std::string> words, const std::map<std::string, std::string>& ids) {
  for (auto& word : words) {
    if (auto found = ids.find(word); found != ids.end()) word = found->second;
  }
  return words;
}

// A repository with the book docs/plan and a branch parser-split, and a server on a home
// of its own that every command below reaches. Commands run as an agent of Claude Code
// outside herdr: no herdr pane, the tool's session `tool-1`.
class ManualOnAServer : public ::testing::Test {
 protected:
  void SetUp() override {
    using zenip::testing::commit_at;
    using zenip::testing::sh;
    stdfs::create_directories(repo);
    sh(repo, "git init -q -b main");
    write_text(repo / "docs/plan/index.md",
               "# Index\n\nThe reader turns bytes into tokens.\n\nIt skips tabs.\n\nErrors name their line.\n");
    write_text(repo / "src/reader.cpp", "int read();\n");
    sh(repo, "git add -A");
    commit_at(repo, 1, "first");
    sh(repo, "git checkout -q -b parser-split");
    write_text(repo / "src/reader.cpp", "int read();\nint split();\n");
    sh(repo, "git add -A");
    commit_at(repo, 2, "split");
    sh(repo, "git checkout -q main");
    server = std::make_unique<ServerProcess>(home, server_env,
                                             std::vector<std::string>{"server", "run", "--port", "0"});
    ASSERT_TRUE(server->wait_listening()) << server->log();
    client.emplace(LineClient::to(home));
  }

  Ran zenip(const std::vector<std::string>& words, std::map<std::string, std::optional<std::string>> env = {},
            std::string input = {}, const std::atomic<bool>* cancel = nullptr) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), words.begin(), words.end());
    command.env = {{"ZENIP_HOME", home.string()},      {"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"},
                   {"HERDR_ENV", std::nullopt},        {"HERDR_PANE_ID", std::nullopt},
                   {"CLAUDE_CODE_SESSION_ID", "tool-1"}, {"NO_COLOR", "1"}};
    for (auto& [name, value] : env) command.env[name] = std::move(value);
    command.cwd = repo;
    if (!input.empty()) {
      command.stdin_mode = process::Stdin::text;
      command.stdin_text = std::move(input);
    }
    command.timeout = std::chrono::minutes(2);
    command.cancel = cancel;
    auto result = process::run(command);
    return {result.exit_code, result.stdout_text, result.stderr_text};
  }
  Ran ok(const std::vector<std::string>& words, std::map<std::string, std::optional<std::string>> env = {}) {
    Ran ran = zenip(words, std::move(env));
    EXPECT_EQ(ran.code, 0) << "zenip " << fmt_words(words) << "\n" << said(ran);
    return ran;
  }
  static std::string fmt_words(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) line += word + " ";
    return line;
  }

  // The human, through the server's methods: the result of a call that must not fail.
  json::value human(std::string_view method, const json::value& params) {
    json::value reply = client->call(method, params);
    const auto* result = reply.as_object().if_contains("result");
    if (result == nullptr) ADD_FAILURE() << method << ": " << json::to_compact(reply);
    return result ? *result : json::value();
  }
  std::string human_thread(const std::string& body, const std::string& block = "index/1") {
    auto added = human("comment.add", json::object{{"document", "d1"}, {"page", "index"}, {"body", body},
                                                          {"author", "user"},
                                                          {"anchor", json::object{{"type", "block"}, {"block", block}}}});
    return text_of(added, "id");
  }
  void human_reply(const std::string& thread, const std::string& body) {
    human("comment.reply", json::object{{"comment", thread}, {"body", body}, {"author", "user"}});
  }
  // The human in the pages, through the server's HTTP front door (the only way to the
  // methods that are the human's alone, such as deciding a permission request): the
  // answer's whole body, `result` or `error`.
  json::value page_call(std::string_view method, const json::value& params) {
    auto info = json::parse(zenip::testing::read_text(home / "runtime.json"));
    const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
    const std::string text = json::to_compact(json::object{{"method", method}, {"params", params}});
    const std::string request = "POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(text.size()) + "\r\n\r\n" + text;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      char buffer[4096];
      for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const auto split = response.find("\r\n\r\n");
    if (split == std::string::npos) {
      ADD_FAILURE() << method << ": no HTTP answer: " << response;
      return nullptr;
    }
    return json::parse(response.substr(split + 4));
  }
  std::uint64_t cursor() { return human("status", nullptr).at("cursor").to_number<std::uint64_t>(); }
  void open_book() { ok({"open", "docs/plan", "--session", "parser-work", "--no-open"}); }

  // The server's own environment; a fixture that moves the clock fixes it (ZENIP_NOW).
  std::map<std::string, std::string> server_env{{"ZENIP_NO_BROWSER", "1"}};
  TempDir dir;
  zenip::testing::GitEnvironment git_env{dir / "user"};
  stdfs::path repo = dir / "parser";
  stdfs::path home = dir / "user" / "zenip";
  std::unique_ptr<ServerProcess> server;
  std::optional<LineClient> client;
};

}  // namespace zenip::skill
