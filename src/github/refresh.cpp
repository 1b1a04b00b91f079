/*
 * Works out refresh intervals from environment variables, a setting and a default, in that order,
 * and keeps them within the range of milliseconds.
 */
#include "github/refresh.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text.hpp"
#include "github/pull_ref.hpp"
#include "settings/settings.hpp"

namespace zenip::github {
namespace {

constexpr std::chrono::milliseconds default_refresh = std::chrono::seconds(300);
constexpr std::uint64_t most_ms = static_cast<std::uint64_t>(std::chrono::milliseconds::max().count());

// Limits the value before the cast, as a larger one would turn negative in the signed type.
std::chrono::milliseconds clamped_ms(std::uint64_t ms) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(ms, most_ms)));
}

}  // namespace

std::optional<std::uint64_t> decimal_variable(std::string_view name) {
  // The copy supplies the terminating zero that getenv needs and a string_view may lack.
  const char* raw = std::getenv(std::string(name).c_str());
  if (!raw) return std::nullopt;
  return text::parse_decimal(raw);
}

std::chrono::milliseconds github_refresh_interval() {
  if (auto ms = decimal_variable("ZENIP_GITHUB_REFRESH_MS")) return clamped_ms(*ms);
  if (auto value = settings::setting_value("developer.github_refresh")) {
    // The setting is in seconds. It is limited to a thousandth of the maximum first, so the
    // multiplication cannot wrap around to a short interval.
    if (value->is_uint64()) return clamped_ms(std::min(value->as_uint64(), most_ms / 1000) * 1000);
    if (value->is_int64() && value->as_int64() >= 0) {
      return clamped_ms(std::min(static_cast<std::uint64_t>(value->as_int64()), most_ms / 1000) * 1000);
    }
  }
  return default_refresh;
}

std::chrono::milliseconds pull_refresh_interval() {
  if (auto ms = decimal_variable("ZENIP_PULL_REFRESH_MS")) return clamped_ms(*ms);
  return default_refresh;
}

}  // namespace zenip::github
