#include "progress/run_events.hpp"

#include <cstring>
#include <vector>

#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::progress {

void RunEvents::push(RunEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  ready_.notify_one();
}

std::optional<RunEvent> RunEvents::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!ready_.wait_until(lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
  RunEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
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

// Appends whole lines (each with its line feed) to a batch, decoded once for all of them.
void append_decoded(std::string& batch, std::string_view lines) {
  if (text::is_valid_utf8(lines)) {
    batch.append(lines);
  } else {
    batch += text::from_utf8_lossy(lines);
  }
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
    RunEvent event;
    event.lines.reserve(chunk.size() + 64);
    std::size_t start = 0;
    std::size_t run_start = 0;  // whole lines since here go to the batch as they are
    while (const void* hit = std::memchr(chunk.data() + start, '\n', chunk.size() - start)) {
      const std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(hit) - chunk.data());
      if (!pending.empty() || feed - start > max_kept_line_bytes) {
        append_decoded(event.lines, chunk.substr(run_start, start - run_start));
        pending.add(chunk.substr(start, feed - start));
        event.lines += pending.take();
        event.lines.push_back('\n');
        run_start = feed + 1;
      }
      start = feed + 1;
    }
    append_decoded(event.lines, chunk.substr(run_start, start - run_start));
    pending.add(chunk.substr(start));
    if (!event.lines.empty()) events.push(std::move(event));
  }
  if (!pending.empty()) {
    RunEvent last;
    last.lines = pending.take();
    last.lines.push_back('\n');
    events.push(std::move(last));
  }
  RunEvent ended;
  ended.kind = RunEvent::Kind::pump_ended;
  events.push(std::move(ended));
}

}  // namespace zenip::progress
