// Claude Code's settings read from the end of a session transcript.
#include <gtest/gtest.h>

#include <fstream>

#include "agent/claude_transcript.hpp"
#include "support/scoped.hpp"

namespace zenip::agent {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// One transcript line of an assistant message, stamped 10:00 UTC. The extra text goes in after the
// message object has closed, so it adds top-level fields and must begin with a comma.
std::string assistant(std::string_view model, std::string_view extra = "") {
  return R"({"type":"assistant","timestamp":"2026-12-17T10:00:00Z","message":{"model":")" + std::string(model) +
         R"("})" + std::string(extra) + "}\n";
}

class Transcript : public ::testing::Test {
 protected:
  // Opening the stream truncates the file, so a second call in one test replaces the transcript
  // instead of adding to it.
  std::filesystem::path write(const std::string& text) {
    auto path = dir_ / "claude" / "projects" / "-work-shop" / "s-1.jsonl";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Must stay above config_, whose initialiser builds its path from this folder.
  TempDir dir_;
  ScopedEnv config_{"CLAUDE_CONFIG_DIR", (dir_ / "claude").string()};
};

TEST_F(Transcript, FoundUnderAnyProjectFolder) {
  EXPECT_EQ(find_claude_transcript("s-1"), std::nullopt);
  auto path = write("");
  // An empty project folder beside the right one must not hide the transcript.
  std::filesystem::create_directories(dir_ / "claude" / "projects" / "-other");
  EXPECT_EQ(find_claude_transcript("s-1"), path);
  EXPECT_EQ(find_claude_transcript("s-2"), std::nullopt);
}

TEST_F(Transcript, TheNewestModelAndPermissionWin) {
  // The records after sonnet must not displace it: "<synthetic>" is no real model, and the last
  // line mentions "model" but is not JSON. The permission comes from acceptEdits, the later of the
  // two modes.
  auto path = write(assistant("opus") + R"({"permissionMode":"bypassPermissions"})" "\n" +
                    assistant("sonnet", R"(,"effort":"high")") + assistant("<synthetic>") +
                    R"({"permissionMode":"acceptEdits"})" "\nnot json \"model\"\n");
  auto settings = read_transcript_settings(path, std::nullopt);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->model, "sonnet");
  EXPECT_EQ(settings->effort, "high");
  EXPECT_EQ(settings->permission, "edits");
  for (auto [mode, permission] : {std::pair{"dontAsk", "supervised"}, std::pair{"bypassPermissions", "full"}}) {
    // A transcript with nothing but a permission line still gives settings, with the model left
    // empty.
    auto one = read_transcript_settings(write(std::string(R"({"permissionMode":")") + mode + "\"}\n"), std::nullopt);
    EXPECT_EQ(one->permission, permission);
    EXPECT_EQ(one->model, std::nullopt);
  }
}

TEST_F(Transcript, RecordsOlderThanTheLastSwitchAreNotRead) {
  auto path = write(assistant("opus"));
  // An hour after the record's own stamp, so the only record is too old and no settings remain;
  // without a limit the same file gives opus.
  auto since = time::parse_rfc3339("2026-12-17T11:00:00Z");
  EXPECT_EQ(read_transcript_settings(path, *since), std::nullopt);
  EXPECT_EQ(read_transcript_settings(path, std::nullopt)->model, "opus");
}

TEST_F(Transcript, OnlyTheLastHalfMegabyteIsRead) {
  std::string text = assistant("opus");
  // Two MiB of filler push the opus record out of the part that is read, and the tail then starts
  // inside the filler.
  text += std::string(2 * 1024 * 1024, 'x') + "\n";
  EXPECT_EQ(read_transcript_settings(write(text), std::nullopt), std::nullopt);
  EXPECT_EQ(read_file_tail(write(text))->size(), transcript_tail_bytes);
}

}  // namespace
}  // namespace zenip::agent
