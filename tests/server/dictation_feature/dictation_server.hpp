#pragma once
// A real server with the fixture book (d1) for the dictation methods: the stand-in
// `claude` (tests/fakes/dictation) on PATH and through ZENIP_CLAUDE, recording its
// calls in `claude_log` and answering from `answers`; curl wrapped to record its
// arguments; its own temporary folder, so a request file left behind shows.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/json.hpp"
#include "support/conversation_server.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {

class DictationServer {
 public:
  explicit DictationServer(std::map<std::string, std::string> env = {}) {
    for (const auto& folder : {claude_log, answers, tmp}) std::filesystem::create_directories(folder);
    std::string fakes = ZENIP_FAKES_DIR;
    std::map<std::string, std::string> all = {
        {"PATH", fakes + "/dictation:" + fakes + "/jev-curl:/usr/bin:/bin"},
        {"ZENIP_PATH_ONLY", "1"},
        {"ZENIP_CLAUDE", fakes + "/dictation/claude"},
        {"FAKE_CLAUDE_LOG", claude_log.string()},
        {"FAKE_CLAUDE_ANSWERS", answers.string()},
        {"FAKE_CURL_ARGS", (dir / "curl-args").string()},
        {"TMPDIR", tmp.string()},
        {"HERDR_PANE_ID", "p1"},
        {"HERDR_ENV", "1"},
        {"ZENIP_JEV_KEY", ""},
        {"ZENIP_SUPERWHISPER_DIR", ""},
    };
    for (auto& [name, value] : env) all[name] = value;
    server = std::make_unique<ConversationServer>("documents/book", all);
  }

  void write_config(const std::string& text) { write_text(server->home() / "config.toml", text); }
  void answer(int call, const std::string& text) { write_text(answers / std::to_string(call), text); }
  std::string logged(int call, std::string_view part) const {
    return read_text(claude_log / (std::to_string(call) + "." + std::string(part)));
  }
  bool called(int call) const { return std::filesystem::exists(claude_log / (std::to_string(call) + ".args")); }

  TempDir dir;
  const std::filesystem::path claude_log = dir / "claude";
  const std::filesystem::path answers = dir / "answers";
  const std::filesystem::path tmp = dir / "tmp";
  std::unique_ptr<ConversationServer> server;
};

}  // namespace zenip::testing
