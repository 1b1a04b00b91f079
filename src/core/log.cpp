/*
 * Turns a comma-separated directive text into a per-target threshold filter and sends the log
 * lines that pass it to standard output through spdlog. init_logging picks the text, parses it and
 * publishes filter and logger together through one atomic pointer. Until that has happened,
 * enabled answers false and write drops its message. Afterwards both read the shared state without
 * a lock, since it is neither changed nor freed once installed.
 */
#include "core/log.hpp"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/text.hpp"

namespace zenip::log {
namespace {

// A level name, any letter case; "off" gives a threshold that nothing reaches.
std::optional<std::optional<Level>> parse_level(std::string_view name) {
  // Two layers of optional keep two answers apart: an empty outer one means the name is unknown,
  // an engaged outer one holding an empty inner one means "off".
  const std::string lower = text::ascii_lowered(name);
  if (lower == "trace") return Level::trace;
  if (lower == "debug") return Level::debug;
  if (lower == "info") return Level::info;
  if (lower == "warn") return Level::warn;
  if (lower == "error") return Level::error;
  if (lower == "off") return std::optional<Level>();
  return std::nullopt;
}

bool is_target(std::string_view target) {
  if (target.empty()) return false;
  for (char c : target) {
    // The cast matters because isspace is undefined for negative char values, which bytes above
    // 0x7F can be.
    if (std::isspace(static_cast<unsigned char>(c)) || c == '=' || c == ',') return false;
  }
  return true;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::trace: return spdlog::level::trace;
    case Level::debug: return spdlog::level::debug;
    case Level::info: return spdlog::level::info;
    case Level::warn: return spdlog::level::warn;
    case Level::error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// The level as the one-line form writes it: upper case, right-aligned in five.
class LevelFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& out) override {
    std::string_view name;
    switch (message.level) {
      case spdlog::level::trace: name = "TRACE"; break;
      case spdlog::level::debug: name = "DEBUG"; break;
      case spdlog::level::info: name = " INFO"; break;
      case spdlog::level::warn: name = " WARN"; break;
      default: name = "ERROR"; break;
    }
    out.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

// Filter and logger live in one object so that a single pointer exchange makes both visible at
// once.
struct Installed {
  Filter filter;
  std::shared_ptr<spdlog::logger> logger;
};

std::atomic<const Installed*> installed{nullptr};

}  // namespace

// One bad directive rejects the whole text, while empty pieces are skipped: "info,,a=debug"
// parses, "," alone does not. A bare level sets the fallback, the last one winning; "a=debug" adds
// a target and leaves the fallback alone.
std::optional<Filter> Filter::parse(std::string_view directives) {
  Filter filter;
  bool any = false;
  while (true) {
    auto comma = directives.find(',');
    std::string_view directive = text::trim(directives.substr(0, comma));
    if (!directive.empty()) {
      any = true;
      auto equals = directive.find('=');
      if (equals == std::string_view::npos) {
        auto level = parse_level(directive);
        if (!level) return std::nullopt;
        filter.fallback_ = *level;
      } else {
        std::string_view target = text::trim(directive.substr(0, equals));
        auto level = parse_level(text::trim(directive.substr(equals + 1)));
        if (!level || !is_target(target)) return std::nullopt;
        filter.targets_.emplace_back(std::string(target), *level);
      }
    }
    if (comma == std::string_view::npos) break;
    directives.remove_prefix(comma + 1);
  }
  if (!any) return std::nullopt;
  return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
  Threshold threshold = fallback_;
  std::size_t best = 0;
  bool matched = false;
  for (const auto& [prefix, directive_threshold] : targets_) {
    // The longest matching prefix decides, and among equal ones the later: with
    // "info,a=error,a::b=debug", the target "a::b::c" gets debug and "a::x" gets error. The match
    // is on plain text, so "a" also covers "abc".
    if (target.starts_with(prefix) && (!matched || prefix.size() >= best)) {
      matched = true;
      best = prefix.size();
      threshold = directive_threshold;
    }
  }
  // An empty threshold is "off" and lets nothing through.
  return threshold && level >= *threshold;
}

// A candidate that does not parse is passed over silently for the next one. The result therefore
// always parses, which init_logging relies on when it dereferences the filter.
std::string choose_filter(const std::optional<std::string>& configured) {
  if (const char* variable = std::getenv("ZENIP_LOG"); variable && Filter::parse(variable)) return variable;
  if (configured && Filter::parse(*configured)) return *configured;
  return "info";
}

void init_logging(const std::optional<std::string>& configured) {
  auto filter = Filter::parse(choose_filter(configured));
  // Coloured wherever the lines go, a terminal or the background server's log file:
  // NO_COLOR set to a non-empty value is the one way to have them plain.
  const char* no_color = std::getenv("NO_COLOR");
  const bool colour = no_color == nullptr || *no_color == '\0';
  auto sink = std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>(colour ? spdlog::color_mode::always
                                                                               : spdlog::color_mode::never);
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The flag has to be registered before set_pattern, which compiles the pattern and looks up "*"
  // then. Only the level stands between the colour marks, and the literal Z holds because the
  // formatter uses UTC.
  formatter->add_flag<LevelFlag>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%*%$ %v");
  sink->set_formatter(std::move(formatter));
  auto logger = std::make_shared<spdlog::logger>("zenip", std::move(sink));
  // spdlog's own threshold is opened fully, so that the installed filter alone decides; each line
  // is flushed as it is written.
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::trace);

  auto* state = new Installed{*filter, std::move(logger)};
  const Installed* none = nullptr;
  // Only the first call installs its state; a second one ends the process. The release half of the
  // exchange pairs with the acquire loads in enabled and write, so they see a fully built object.
  if (!installed.compare_exchange_strong(none, state, std::memory_order_acq_rel)) {
    delete state;
    std::fputs("Unable to install global subscriber\n", stderr);
    std::abort();
  }
}

bool enabled(Level level, std::string_view target) {
  const Installed* state = installed.load(std::memory_order_acquire);
  return state != nullptr && state->filter.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
  const Installed* state = installed.load(std::memory_order_acquire);
  if (state == nullptr || !state->filter.enabled(level, target)) return;
  // The message goes in as an argument, not as the format, so braces in it are printed as they
  // stand.
  state->logger->log(to_spdlog(level), "{}: {}", target, message);
}

}  // namespace zenip::log
