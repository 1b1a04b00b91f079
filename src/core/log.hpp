#pragma once
// Structured log events: a level, a target such as "zenip::server::api" and a
// message. Events reach standard output only after init_logging has installed the
// process-wide logger (the foreground server does, right before it starts); until
// then, and in every other command, they are dropped.
//
//   log::warn("zenip::config", "{}", error.message());
#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::log {

enum class Level : std::uint8_t { trace, debug, info, warn, error };

// A directive list: comma-separated directives, each a level (error, warn, info,
// debug, trace, off) or a target, "=" and a level. An event passes when its level
// reaches the level of the longest directive target its target begins with, else
// the level given alone (none given: nothing passes).
class Filter {
 public:
  static std::optional<Filter> parse(std::string_view directives);
  bool enabled(Level level, std::string_view target) const;

 private:
  // nullopt is "off".
  using Threshold = std::optional<Level>;
  Threshold fallback_;
  std::vector<std::pair<std::string, Threshold>> targets_;
};

// The filter text init_logging uses: ZENIP_LOG when it parses, else `configured` (the
// caller reads it from its settings: developer.log) when it parses, else "info".
std::string choose_filter(const std::optional<std::string>& configured = std::nullopt);

// Installs the logger for the rest of the process: the filter choose_filter gives for
// `configured`, one line per event on standard output, coloured unless NO_COLOR is set
// to a non-empty value. A second call is a programming fault: it ends the process with
// "Unable to install global subscriber".
void init_logging(const std::optional<std::string>& configured = std::nullopt);

// Whether an event would be written (false before init_logging).
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void event(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(level, target)) write(level, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  event(Level::trace, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  event(Level::debug, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  event(Level::info, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  event(Level::warn, target, format, std::forward<Args>(args)...);
}
template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  event(Level::error, target, format, std::forward<Args>(args)...);
}

}  // namespace zenip::log
