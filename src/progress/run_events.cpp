#include "progress/run_events.hpp"

#include <cstring>
#include <vector>

#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::progress {

void RunEvents::push(RunEvent event) {
  {
    std::unique_lock lock(mutex_);
    const std::size_t bytes = event.kind == RunEvent::Kind::lines ? event.lines.size() : 0;
    if (bytes > 0) {
      room_.wait(lock, [&] { return queued_bytes_ == 0 || queued_bytes_ + bytes <= lines_limit_; });
      queued_bytes_ += bytes;
    }
    events_.push_back(std::move(event));
  }
  ready_.notify_one();
}

std::optional<RunEvent> RunEvents::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!clock::wait_until(ready_, lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
  RunEvent event = std::move(events_.front());
  events_.pop_front();
  if (event.kind == RunEvent::Kind::lines) {
    queued_bytes_ -= event.lines.size();
    lock.unlock();
    room_.notify_all();
  }
  return event;
}

std::size_t RunEvents::queued_bytes() {
  std::lock_guard lock(mutex_);
  return queued_bytes_;
}

namespace {

// The line being cut: its kept start and how many bytes past the bound were dropped.
struct LineInProgress {
  std::string kept;
  std::uint64_t dropped = 0;

  bool empty() const { return kept.empty() && dropped == 0; }

  void add(std::string_view piece) {
    if (dropped > 0) {
      dropped += piece.size();
    } else if (kept.size() + piece.size() <= max_kept_line_bytes) {
      kept.append(piece);
    } else {
      const std::size_t room = max_kept_line_bytes - kept.size();
      kept.append(piece.substr(0, room));
      dropped = piece.size() - room;
      drop_unfinished_sequence();
    }
  }

  // The kept start never ends inside a UTF-8 sequence: a cut one goes with the rest.
  void drop_unfinished_sequence() {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(kept[at]); };
    std::size_t lead = kept.size();
    while (lead > 0 && kept.size() - lead < 3 && (byte(lead - 1) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    const unsigned char first = byte(lead - 1);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    const std::size_t have = kept.size() - (lead - 1);
    if (have >= length) return;
    dropped += have;
    kept.resize(lead - 1);
  }

  // The line to hand on; the holder starts empty again.
  std::string take() {
    std::string line = text::from_utf8_lossy(kept);
    if (dropped > 0) line += " [\u2026 " + std::to_string(dropped) + " more bytes]";
    kept.clear();
    dropped = 0;
    return line;
  }
};

}  // namespace

namespace {

constexpr std::size_t pump_chunk_bytes = 64 * 1024;
// So a line that starts and ends within one chunk is never cut: only the line the chunk
// goes on with, and the one it leaves unfinished, are looked at on their own.
static_assert(pump_chunk_bytes <= max_kept_line_bytes);

// Appends whole lines (each with its line feed) to a batch, decoded once for all of them.
void append_decoded(std::string& batch, std::string_view lines) {
  if (text::is_valid_utf8(lines)) {
    batch.append(lines);
  } else {
    batch += text::from_utf8_lossy(lines);
  }
}

void push_batch(RunEvent event, RunEvents& events) {
  find_line_ends(event.lines, event.ends);
  events.push(std::move(event));
}

}  // namespace

void pump_output(int source, int sink, RunEvents& events) {
  std::vector<char> buffer(pump_chunk_bytes);
  LineInProgress pending;
  while (true) {
    ssize_t got = fs::read_some(source, buffer.data(), buffer.size());
    if (got <= 0) break;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    (void)fs::write_all(sink, chunk);  // a closed terminal costs this chunk's pass-through only
    const void* first_feed = std::memchr(chunk.data(), '\n', chunk.size());
    if (first_feed == nullptr) {
      pending.add(chunk);
      continue;
    }
    RunEvent event;
    event.lines.reserve(chunk.size() + 64);
    std::size_t start = 0;  // the whole lines from here on go to the batch as they are
    if (!pending.empty()) {
      const auto feed = static_cast<std::size_t>(static_cast<const char*>(first_feed) - chunk.data());
      pending.add(chunk.substr(0, feed));
      event.lines += pending.take();
      event.lines.push_back('\n');
      start = feed + 1;
    }
    const auto* last_feed = static_cast<const char*>(::memrchr(chunk.data(), '\n', chunk.size()));
    const auto end = static_cast<std::size_t>(last_feed - chunk.data()) + 1;
    append_decoded(event.lines, chunk.substr(start, end - start));
    pending.add(chunk.substr(end));
    push_batch(std::move(event), events);
  }
  if (!pending.empty()) {
    RunEvent last;
    last.lines = pending.take();
    last.lines.push_back('\n');
    push_batch(std::move(last), events);
  }
  RunEvent ended;
  ended.kind = RunEvent::Kind::pump_ended;
  events.push(std::move(ended));
}

}  // namespace zenip::progress
