// A followed command's output as the run loop gets it: the pump cuts what it reads into
// batches of whole lines, whatever the reads' boundaries, and finds each batch's line
// ends; the tail of a batch is kept as its lines would be one by one.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "progress/line_ends.hpp"
#include "progress/run_events.hpp"
#include "progress/tail_lines.hpp"
#include "support/eventually.hpp"

namespace zenip::progress {
namespace {

// The feeds and the cleaning flag, byte by byte.
LineEnds plain_line_ends(std::string_view text) {
  LineEnds ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ends.feeds.push_back(static_cast<std::uint32_t>(i));
    if (text[i] == '\r' || text[i] == '\x1b') ends.needs_cleaning = true;
  }
  return ends;
}

void expect_line_ends(std::string_view text) {
  LineEnds found;
  found.feeds = {7, 7, 7};  // room from an earlier batch is reused, not kept
  found.needs_cleaning = true;
  find_line_ends(text, found);
  const LineEnds expected = plain_line_ends(text);
  EXPECT_EQ(found.feeds, expected.feeds) << text::from_utf8_lossy(text);
  EXPECT_EQ(found.needs_cleaning, expected.needs_cleaning) << text::from_utf8_lossy(text);
}

TEST(LineEnds, FeedsAndBytesToCleanAreFoundWhereverTheyLie) {
  const std::string block(16, 'a');
  for (const std::string& text :
       {std::string(), std::string("\n"), std::string("a\nb\n"), block + "\n", block + block + "\n\n",
        std::string(15, 'x') + "\n" + block, "ok\r\n" + block, block + "\x1b[1m\n", block + block + "\r",
        std::string("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"), "\xe2\x9c\x94 caf\xc3\xa9\n" + block}) {
    expect_line_ends(text);
  }
  // Every byte at every place of texts longer and shorter than a block.
  std::mt19937 random(7);
  const char bytes[] = {'a', '\n', '\r', '\x1b', ' ', '\x80', '\xff', '\x0a' + 1};
  for (int round = 0; round < 2000; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 70)(random), 'a');
    for (char& c : text) c = bytes[random() % (round % 2 == 0 ? 2 : std::size(bytes))];
    expect_line_ends(text);
  }
}

TEST(LineEnds, LinesAreWalkedWithoutTheirFeeds) {
  const std::string text = "one\n\nthree\n";
  LineEnds ends;
  find_line_ends(text, ends);
  std::vector<std::string> lines;
  for_each_line(text, ends, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "three"}));
}

// A pump on a pipe whose reads the test cuts: each piece is written only once the pump
// has passed the one before through to its sink, so each piece is read apart.
struct Pumped {
  std::string passed;                // what reached the sink
  std::vector<std::string> lines;    // every line of every batch, in order
  bool batches_whole = true;         // every batch ends with a feed, its ends match it
  bool some_needs_cleaning = false;  // a batch said it holds a byte to clean
};

Pumped pump_pieces(const std::vector<std::string>& pieces) {
  int source[2];
  int sink[2];
  if (::pipe2(source, O_CLOEXEC) != 0 || ::pipe2(sink, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  fs::OwnedFd source_read(source[0]), source_write(source[1]), sink_read(sink[0]), sink_write(sink[1]);
  RunEvents events;
  std::thread pump([&] { pump_output(source_read.get(), sink_write.get(), events); });
  Pumped pumped;
  std::mutex mutex;
  std::condition_variable grown;
  std::thread sink_reader([&] {
    char buffer[1 << 16];
    ssize_t n;
    while ((n = fs::read_some(sink_read.get(), buffer, sizeof buffer)) > 0) {
      std::lock_guard lock(mutex);
      pumped.passed.append(buffer, static_cast<std::size_t>(n));
      grown.notify_all();
    }
  });
  std::thread writer([&] {
    std::size_t written = 0;
    for (const auto& piece : pieces) {
      EXPECT_EQ(fs::write_all(source_write.get(), piece), 0);
      written += piece.size();
      std::unique_lock lock(mutex);
      grown.wait(lock, [&] { return pumped.passed.size() >= written; });
    }
    source_write.reset();
  });
  while (true) {
    auto event = events.wait_until(std::chrono::steady_clock::now() + std::chrono::hours(1));
    if (!event || event->kind == RunEvent::Kind::pump_ended) break;
    const LineEnds expected = plain_line_ends(event->lines);
    pumped.batches_whole = pumped.batches_whole && event->lines.ends_with('\n') &&
                           event->ends.feeds == expected.feeds &&
                           event->ends.needs_cleaning == expected.needs_cleaning;
    pumped.some_needs_cleaning = pumped.some_needs_cleaning || event->ends.needs_cleaning;
    for_each_line(event->lines, event->ends, [&](std::string_view line) { pumped.lines.emplace_back(line); });
  }
  writer.join();
  pump.join();
  sink_write.reset();
  sink_reader.join();
  return pumped;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const auto& piece : pieces) all += piece;
  return all;
}

TEST(Pump, BatchesHoldWholeLinesWhateverTheReadsCut) {
  const std::string kept(max_kept_line_bytes, 'x');
  const std::string long_tail(70000, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    bool needs_cleaning;
  };
  const Case cases[] = {
      {"a read ends inside a line", {"ab", "c\nde", "f\ng", "h\n"}, {"abc", "def", "gh"}, false},
      {"a read ends at a feed", {"one\n", "two\n"}, {"one", "two"}, false},
      {"carriage returns stay for the cleaning", {"one\r\ntwo\r", "\n"}, {"one\r", "two\r"}, true},
      {"a last line without a feed", {"a\nla", "st"}, {"a", "last"}, false},
      {"an escape", {"\x1b[1mbold\x1b[0m\n"}, {"\x1b[1mbold\x1b[0m"}, true},
      {"invalid UTF-8, also across reads", {"bad \xff\nsplit \xe2\x9c", "\x94\n"}, {"bad \xef\xbf\xbd", "split \xe2\x9c\x94"},
       false},
      {"a line longer than any read",
       {kept, long_tail, "y\nnext\n"},
       {kept + " [\u2026 " + std::to_string(long_tail.size() + 1) + " more bytes]", "next"},
       false},
  };
  for (const auto& c : cases) {
    const Pumped pumped = pump_pieces(c.pieces);
    EXPECT_EQ(pumped.passed, joined(c.pieces)) << c.what;
    EXPECT_EQ(pumped.lines, c.lines) << c.what;
    EXPECT_TRUE(pumped.batches_whole) << c.what;
    EXPECT_EQ(pumped.some_needs_cleaning, c.needs_cleaning) << c.what;
  }
}

TEST(Pump, ManyReadsOfShortLinesArriveInOrder) {
  std::vector<std::string> pieces;
  std::vector<std::string> lines;
  std::string piece;
  for (int n = 1; n <= 20000; ++n) {
    lines.push_back("ok " + std::to_string(n) + " - case");
    piece += lines.back() + "\n";
    if (n % 3000 == 0) {
      // cut inside a line: the next piece begins with the rest of it
      pieces.push_back(piece.substr(0, piece.size() - 3));
      piece = piece.substr(piece.size() - 3);
    }
  }
  pieces.push_back(piece);
  const Pumped pumped = pump_pieces(pieces);
  EXPECT_EQ(pumped.lines, lines);
  EXPECT_TRUE(pumped.batches_whole);
}

// The tail as lines added one by one make it.
std::string tail_by_lines(const std::vector<std::string>& batches) {
  TailLines tail;
  for (const auto& batch : batches) {
    LineEnds ends;
    find_line_ends(batch, ends);
    for_each_line(batch, ends, [&](std::string_view line) { tail.add(line); });
    tail.keep();
  }
  return tail.joined();
}

std::string tail_by_batches(const std::vector<std::string>& batches) {
  TailLines tail;
  for (const auto& batch : batches) {
    LineEnds ends;
    find_line_ends(batch, ends);
    tail.add_batch(batch, ends);
    tail.keep();
  }
  return tail.joined();
}

TEST(TailLines, ABatchLeavesTheTailItsLinesWould) {
  std::mt19937 random(11);
  const std::string blanks[] = {"", " ", "\t", "\xe2\x80\x83", "  \xc2\xa0"};
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> batches;
    int n = 0;
    for (int b = std::uniform_int_distribution<int>(1, 4)(random); b > 0; --b) {
      std::string batch;
      for (int lines = std::uniform_int_distribution<int>(1, 70)(random); lines > 0; --lines) {
        batch += (random() % 3 == 0 ? blanks[random() % std::size(blanks)] : "line " + std::to_string(++n)) + "\n";
      }
      batches.push_back(batch);
    }
    ASSERT_EQ(tail_by_batches(batches), tail_by_lines(batches)) << round;
  }
  EXPECT_EQ(tail_by_batches({"a\n\n b\n", "\n \nc\n"}), "a\n b\nc");
}

TEST(TailLines, AnAddedCopyOutlivesItsText) {
  TailLines tail;
  std::string text = "first";
  tail.add_copy(text);
  text = "later";
  tail.add_copy("   ");
  tail.keep();
  EXPECT_EQ(tail.joined(), "first");
}

// A command that prints faster than the run loop reads is held back by its pipe: the
// lines waiting for the loop stay within the bound, and every byte still arrives, in order.
TEST(RunEvents, APumpFasterThanTheLoopWaitsAndLosesNothing) {
  constexpr std::size_t limit = 256 * 1024;
  RunEvents events(limit);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::thread pump([&] { pump_output(pipe_fds[0], sink, events); });
  const std::string block = [] {
    std::string text;
    for (int i = 0; text.size() < 65536; ++i) text += "line " + std::to_string(i % 1000) + "\n";
    return text;
  }();
  const std::size_t total = 512 * block.size();  // about 32 MiB
  std::atomic<bool> written{false};
  std::thread writer([&] {
    for (std::size_t sent = 0; sent < total; sent += block.size()) (void)fs::write_all(pipe_fds[1], block);
    ::close(pipe_fds[1]);
    written = true;
  });
  // Nobody takes anything: the pump fills the bound and then waits, and so does the writer.
  ASSERT_TRUE(zenip::testing::eventually([&] { return events.queued_bytes() + 64 * 1024 > limit; }));
  std::this_thread::yield();
  EXPECT_LE(events.queued_bytes(), limit + 2 * 64 * 1024);
  EXPECT_FALSE(written.load());
  std::size_t received = 0;
  std::size_t most = 0;
  for (bool ended = false; !ended;) {
    auto event = events.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    ASSERT_TRUE(event);
    most = std::max(most, events.queued_bytes());
    if (event->kind == RunEvent::Kind::pump_ended) ended = true;
    received += event->lines.size();
  }
  pump.join();
  writer.join();
  ::close(pipe_fds[0]);
  ::close(sink);
  EXPECT_EQ(received, total);
  EXPECT_LE(most, limit + 2 * 64 * 1024);
}

}  // namespace
}  // namespace zenip::progress
