#include "dictation/detection.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "integrations/support.hpp"
#include "support/jev_stand_in.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;
using integrations::testing::ChecksTest;
using integrations::testing::write_text;
using zenip::testing::JevStandIn;

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class DetectionTest : public ChecksTest {
 protected:
  void SetUp() override {
    ChecksTest::SetUp();
    recordings_ = root_ / "recordings";
    stdfs::create_directories(recordings_);
    env_.set("ZENIP_SUPERWHISPER_DIR", recordings_.string());
    write_config(setup_ + "[superwhisper]\nenabled = true\n[jev]\nenabled = true\n");
    env_.set("ZENIP_JEV_KEY", "key");
  }

  // A recording `age` seconds old, named by its time.
  void record(std::int64_t age, std::string_view meta) {
    // The folder name is the only source of a recording's age here, so tests can make old
    // recordings without touching file times.
    auto folder = recordings_ / std::to_string(now_seconds() - age);
    stdfs::create_directories(folder);
    write_text(folder / "meta.json", meta);
  }

  // Initialised when the fixture is constructed, before SetUp runs, which already builds its
  // config from it.
  const std::string setup_ =
      "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\n[agents.tidy]\ncommand = [\"true\"]\n";
  stdfs::path recordings_;
};

TEST(TranscriptMatch, NormalisedEqualOrHoldingTwentyBytes) {
  // The empty first text must not count: an empty string lies inside every paste, so "Das ist ein
  // kurzer Text" below would match through it.
  RecentRecording recording{{"", "Das ist  ein\nLANGER Text über Superwhisper heute"}, {}};
  struct Case {
    std::string pasted;
    bool matches;
  };
  for (const auto& c : std::vector<Case>{
           {"das ist ein langer text über superwhisper heute", true},
           {"  DAS IST EIN\tlanger text ÜBER superwhisper heute ", true},
           {"langer text über superwhisper", true},  // 25+ bytes inside the recording
           {"langer tex", false},                    // 10 bytes inside it
           {"Vorher. Das ist ein langer Text über Superwhisper heute. Nachher.", true},
           {"Das ist ein kurzer Text", false},
           {"", false},
       }) {
    EXPECT_EQ(transcript_matches(recording, c.pasted), c.matches) << c.pasted;
  }
  // The other direction: here the paste holds the whole recording of 29 bytes, with typed words
  // around it.
  RecentRecording short_one{{"thirty bytes of a recorded tx"}, {}};
  EXPECT_TRUE(transcript_matches(short_one, "before thirty bytes of a recorded tx after"));
}

// The limit of three counts folders, not readable results. The unreadable one of 200 seconds ago
// uses up a place, so "four" is not read although only two recordings come back. Within a
// recording the texts come as result, llmResult, rawResult whatever their order in the file, and
// the number 7 is passed over.
TEST_F(DetectionTest, TheThreeNewestRecordingsAreReadNewestFirst) {
  record(400, R"({"result":"four"})");
  record(300, R"({"result":"three","rawResult":7})");
  record(200, "not json");
  record(100, R"({"llmResult":"one","result":"uno","rawResult":"raw"})");
  auto recordings = recent_recordings(recordings_);
  ASSERT_EQ(recordings.size(), 2u);
  EXPECT_EQ(recordings[0].texts, (std::vector<std::string>{"uno", "one", "raw"}));
  EXPECT_EQ(recordings[1].texts, (std::vector<std::string>{"three"}));
  EXPECT_GE(recordings[0].age, std::chrono::seconds(99));
  stdfs::create_directories(recordings_ / "named" / "meta.json");  // a folder named meta.json does not count
  EXPECT_EQ(recent_recordings(recordings_).size(), 2u);
  EXPECT_TRUE(recent_recordings(root_ / "missing").empty());
}

TEST_F(DetectionTest, HistoryNoneOffAndJev) {
  double score = 0.7;
  JevStandIn jev([&](const zenip::testing::JevRequest&) {
    return std::make_pair(200, JevStandIn::scores({{"dictation", std::to_string(score)}}));
  });
  env_.set("ZENIP_JEV_URL", jev.url());
  record(30, R"({"result":"Heute diktiere ich etwas über Superwhisper"})");
  EXPECT_EQ(detect_dictation("heute diktiere ich etwas über superwhisper"), (DetectResult{true, "history", {}}));
  EXPECT_EQ(detect_dictation("typed text"), (DetectResult{true, "jev", 0.7}));
  // 0.7 still counts as dictated and 0.69 does not; the score is reported either way.
  score = 0.69;
  EXPECT_EQ(detect_dictation("typed text"), (DetectResult{false, "jev", 0.69}));
  auto requests = jev.requests();
  // Three detections but two requests: the one settled by history never reached Jev.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body,
            R"({"model":"jev-latest","state":{"pasted":"typed text","recent_transcripts":["Heute diktiere ich etwas über Superwhisper"]},)"
            R"("question":{"dictation":{"type":"noul","instructions":"Is `pasted` a speech-to-text transcript, such as one of `recent_transcripts` or an edited part of one, rather than text that was typed or copied from elsewhere?"}}})");
  write_config(setup_ + "[superwhisper]\nenabled = true\n[jev]\nenabled = true\ndetect = false\n");
  EXPECT_EQ(detect_dictation("typed text"), (DetectResult{false, "none", {}}));
  // Without the dictation section the answer is "off", even for text that matches a recording.
  write_config("[superwhisper]\nenabled = true\n");
  EXPECT_EQ(detect_dictation("heute diktiere ich etwas über superwhisper"), (DetectResult{false, "off", {}}));
}

TEST_F(DetectionTest, OldRecordingsOrAFailingJevAnswerNone) {
  JevStandIn jev([](const zenip::testing::JevRequest&) { return std::make_pair(200, std::string(R"({"answers":{"dictation":{"noul":"high"}}})")); });
  env_.set("ZENIP_JEV_URL", jev.url());
  // At 180 seconds the recording is too old to count, and with no recent one Jev is not asked at
  // all. The one of 10 seconds below brings the request, whose answer "high" is no number and so
  // ends as "none" too.
  record(180, R"({"result":"an old one"})");
  EXPECT_EQ(detect_dictation("typed text"), (DetectResult{false, "none", {}}));
  EXPECT_TRUE(jev.requests().empty());
  record(10, R"({"result":"a new one"})");
  EXPECT_EQ(detect_dictation("typed text"), (DetectResult{false, "none", {}}));
  EXPECT_EQ(jev.requests().size(), 1u);
}

}  // namespace
}  // namespace zenip::dictation
