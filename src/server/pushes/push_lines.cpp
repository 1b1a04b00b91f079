#include "server/pushes/push_lines.hpp"

#include <fmt/format.h>

#include "core/text.hpp"
#include "core/time.hpp"

namespace zenip::server::pushes {
namespace {

// "%H:%M" in the computer's time zone.
std::string local_time_of_day(time::Timestamp t) { return time::to_local_with_offset(t).substr(11, 5); }

std::string thread_part(const std::optional<std::string>& thread) {
  return thread ? fmt::format(" (thread {})", *thread) : "";
}

}  // namespace

std::string queue_push_line(const model::EventPayload& payload) {
  if (const auto* first = std::get_if<model::QueueFirst>(&payload)) {
    const std::string after = first->after ? ", after " + *first->after : "";
    const std::string behind = first->behind.empty()
                                   ? std::string("Nobody waits behind you.")
                                   : fmt::format("Behind you: {}.", fmt::join(first->behind, ", "));
    return fmt::format("- you are first in queue {0}{1}{2}. It is your turn now: go ahead, and run `zenip queue done "
                       "{0}` when you are through, or `zenip queue back {0}` if you cannot use your turn now. {3}",
                       first->queue, after, thread_part(first->thread), behind);
  }
  if (const auto* overdue = std::get_if<model::QueueOverdue>(&payload)) {
    return fmt::format("- {0} is first in queue {1} since {2}, over 30 minutes, without `zenip queue done {1}`{3}. "
                       "Look whether it is stuck.",
                       overdue->agent, overdue->queue, local_time_of_day(overdue->since), thread_part(overdue->thread));
  }
  return "";
}

std::string watch_push_line(const model::EventPayload& payload) {
  const auto* fired = std::get_if<model::WatchFired>(&payload);
  if (fired == nullptr) return "";
  const std::string by = fired->by ? " by " + *fired->by : "";
  if (fired->removed) {
    return fmt::format("- {} {} in {} is gone{}, the watch ended", fired->watch, fired->what, fired->document, by);
  }
  std::string line = fmt::format("- {} {} in {} changed{}", fired->watch, fired->what, fired->document, by);
  if (fired->ended) line += ", the watch ended (--once)";
  line += ":";
  for (auto diff_line : text::split_lines(fired->diff, text::LineEnds::final_feed_ends)) {
    if (diff_line.ends_with('\r')) diff_line.remove_suffix(1);
    line += "\n  " + std::string(diff_line);
  }
  return line;
}

std::string condition_push_line(const model::EventPayload& payload, const std::optional<std::string>& thread_title) {
  const auto* met = std::get_if<model::ConditionMet>(&payload);
  if (met == nullptr) return "";
  const std::string title = thread_title ? " \"" + *thread_title + "\"" : "";
  return fmt::format("- {0}{1}: what you wait for happened at {2}: {3}. Go on with the work of {0}.", met->thread,
                     title, local_time_of_day(met->at), met->what);
}

}  // namespace zenip::server::pushes
