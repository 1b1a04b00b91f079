// A comment on a moment of a page's recording, and a click on the thread's moment that
// plays it from there, in a real browser against a real `zenip server run`, at the three
// widths the pages are made for; an agent's reply through the real command line points at
// another moment (`--block --time`), and a click on its chip or on its number in the text
// plays the recording from that moment. The recording is ten seconds of silence in a WAV
// file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// 8 kHz, 8-bit mono PCM: `seconds` of the middle value.
void write_silence(const std::filesystem::path& path, std::uint32_t seconds) {
  const std::uint32_t rate = 8000;
  const std::uint32_t bytes = rate * seconds;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  auto word = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  out << "RIFF";
  word(36 + bytes, 4);
  out << "WAVEfmt ";
  word(16, 4);
  word(1, 2);     // PCM
  word(1, 2);     // mono
  word(rate, 4);  // samples a second
  word(rate, 4);  // bytes a second
  word(1, 2);     // bytes a sample
  word(8, 2);     // bits a sample
  out << "data";
  word(bytes, 4);
  out << std::string(bytes, static_cast<char>(0x80));
}

TEST(MediaMomentsInTheBrowser, CommentAtAMomentAndPlayIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  write_silence(book_folder / "audio" / "talk.wav", 10);
  zenip::testing::write_text(book_folder / "listen.md", "# Listen\n\nThe talk:\n\n![The talk](audio/talk.wav)\n");
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("media_moments.mjs", {server.url, book, (build_folder() / "screenshots").string(),
                                                       ZENIP_BINARY, server.home().string()});
  std::vector<StepSeen> expected;
  for (const auto& [width, start] : std::vector<std::pair<std::string, std::string>>{{"1400", "1.5"}, {"900", "2.3"}, {"390", "0.7"}}) {
    expected.push_back({"commented_" + width, R"j({"mentions_the_moment":true,"anchor":{"type":"block","block":"listen/2","time":{"start":)j" +
                                                  start + R"j(}},"chip":true,"fits":true})j"});
    expected.push_back({"played_" + width, R"j({"playing":true,"from_the_moment":true})j"});
    // The agent's reference to 0:04: its chip names the moment, and both it and the
    // number in the reply's text play from there.
    expected.push_back({"reply_chip_" + width, R"j({"chip":"[2] Listen · the moment 0:04","played_from":4})j"});
    expected.push_back({"reply_number_" + width, R"j({"played_from":4})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
