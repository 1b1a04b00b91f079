#include "progress/run_events.hpp"

#include <cstring>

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

void pump_output(int source, int sink, RunEvents& events) {
  std::vector<char> buffer(16384);
  std::string pending;
  while (true) {
    ssize_t got = fs::read_some(source, buffer.data(), buffer.size());
    if (got <= 0) break;
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    (void)fs::write_all(sink, chunk);  // a closed terminal costs this chunk's pass-through only
    RunEvent event;
    std::size_t start = 0;
    while (const void* hit = std::memchr(chunk.data() + start, '\n', chunk.size() - start)) {
      std::size_t feed = static_cast<std::size_t>(static_cast<const char*>(hit) - chunk.data());
      if (pending.empty()) {
        event.lines.push_back(text::from_utf8_lossy(chunk.substr(start, feed - start)));
      } else {
        pending.append(chunk.substr(start, feed - start));
        event.lines.push_back(text::from_utf8_lossy(pending));
        pending.clear();
      }
      start = feed + 1;
    }
    pending.append(chunk.substr(start));
    if (!event.lines.empty()) events.push(std::move(event));
  }
  if (!pending.empty()) {
    RunEvent last;
    last.lines.push_back(text::from_utf8_lossy(pending));
    events.push(std::move(last));
  }
  RunEvent ended;
  ended.kind = RunEvent::Kind::pump_ended;
  events.push(std::move(ended));
}

}  // namespace zenip::progress
