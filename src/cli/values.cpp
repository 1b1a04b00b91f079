/*
 * Holds the words the command line accepts for its enumerations and turns argument text into
 * numbers, line ranges and picture regions. The parsers return either the value or a message in a
 * std::expected, so bad input is reported without an exception. The 16-bit and 32-bit readers
 * share one bounded reader, regions are built on the float reader, and line ranges have a stricter
 * digit reader of their own. Nothing is remembered between calls, so they can be made in any
 * order.
 */
#include "cli/values.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/text.hpp"

namespace zenip::cli {
namespace {

// Each row is the word and its help text. The array size is written out: a row too many does not
// compile, but a size raised without a new row leaves an entry with an empty word.
constexpr std::array<EnumValue, 9> hook_events{{
    {"subagent-start", ""},
    {"subagent-stop", ""},
    {"context", "The tokens an agent's last answer took up, from opencode's plugin"},
    {"permission-request",
     "Claude Code's `PermissionRequest`: waits for the human's decision in zenip and prints it the way "
     "Claude Code reads it"},
    {"permission-ask",
     "The same for opencode's plugin, in zenip's own words: in goes the tool, its input and the options, "
     "out the option the human picked"},
    {"ask-question",
     "Claude Code's `PreToolUse` on `AskUserQuestion`: refuses the dialog of an agent that works for a "
     "zenip session and says where to ask"},
    {"stop",
     "Claude Code's `Stop`: holds up once an agent of a session that ends its turn with a thread it said "
     "it works on and has not answered"},
    {"file-written",
     "Claude Code's `PostToolUse` on its file tools, as hooks installed before `tool-used` call it: tells "
     "zenip which agent wrote a file, so a watch names it and skips the agent's own changes"},
    {"tool-used",
     "Claude Code's `PostToolUse` on every tool: a sign of life of the agent, and for its file tools what "
     "`file-written` tells"},
}};
constexpr std::array<EnumValue, 2> integration_agents{{{"claude", ""}, {"opencode", ""}}};
constexpr std::array<EnumValue, 1> skill_agents{
    {{"claude", "Claude Code, `~/.claude/skills/zenip/SKILL.md`, or under `CLAUDE_CONFIG_DIR` when that is set"}}};
constexpr std::array<EnumValue, 2> image_formats{{{"png", ""}, {"svg", ""}}};
constexpr std::array<EnumValue, 2> themes{{{"dark", ""}, {"light", ""}}};
constexpr std::array<EnumValue, 2> authors{{{"user", ""}, {"agent", ""}}};
constexpr std::array<EnumValue, 2> sides{{{"old", ""}, {"new", ""}}};
constexpr std::array<EnumValue, 5> shells{{{"bash", ""}, {"elvish", ""}, {"fish", ""}, {"powershell", ""}, {"zsh", ""}}};

// Empty text is refused, which is what rejects a lone `+` or an exponent without digits in the
// functions that strip a prefix first.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The decimal float syntax: digits with an optional point (at least one digit in all),
// then an optional exponent.
bool is_decimal_float(std::string_view text) {
  std::size_t i = 0;
  // Counts digits on both sides of the point, so `5.` and `.5` pass while `.` alone does not.
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The exponent must run to the end of the text: `1e5` and `1E-3` pass, `1e`, `1e+` and `1e5x`
    // do not.
    if (!all_digits(text.substr(i))) return false;
    return true;
  }
  return i == text.size();
}

// One part of a line range: white space around it does not count, one `+` may lead.
std::optional<std::uint32_t> read_line_number(std::string_view part) {
  // Trimming happens before the sign is removed, so ` +7 ` reads as 7 but `+ 7` is refused for the
  // space left in front of the digit.
  part = text::trim(part);
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (!all_digits(part)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // With only digits left, this catches numbers past 32 bits, such as 4294967296.
  if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

// The empty tag argument picks the table by type alone, without needing a value of the
// enumeration. The returned span only views the table, which is valid because the tables live as
// long as the program.
std::span<const EnumValue> enum_values(std::type_identity<HookEvent>) { return hook_events; }
std::span<const EnumValue> enum_values(std::type_identity<IntegrationAgent>) { return integration_agents; }
std::span<const EnumValue> enum_values(std::type_identity<SkillAgent>) { return skill_agents; }
std::span<const EnumValue> enum_values(std::type_identity<ImageFormat>) { return image_formats; }
std::span<const EnumValue> enum_values(std::type_identity<Theme>) { return themes; }
std::span<const EnumValue> enum_values(std::type_identity<Author>) { return authors; }
std::span<const EnumValue> enum_values(std::type_identity<Side>) { return sides; }
std::span<const EnumValue> enum_values(std::type_identity<Shell>) { return shells; }

std::expected<std::uint64_t, std::string> parse_u64(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  // One leading `+` is dropped. A minus stays in and fails the digit test, so `-7` is an invalid
  // digit here, unlike in the bounded reader.
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (!all_digits(digits)) return std::unexpected("invalid digit found in string");
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) return std::unexpected("number too large to fit in target type");
  return value;
}

namespace {

// An unsigned number up to `max`, read as a signed 64-bit number first, so that a negative
// number is reported as out of range.
std::expected<std::uint64_t, std::string> parse_bounded(std::string_view text, std::uint64_t max) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  bool negative = text.front() == '-';
  std::string_view digits = (text.front() == '+' || negative) ? text.substr(1) : text;
  if (!all_digits(digits)) return std::unexpected("invalid digit found in string");
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further, as in a signed 64-bit number: `-9223372036854775808`
  // passes this test and gets the range message below, while the same digits without the minus are
  // too large.
  if (ec == std::errc::result_out_of_range || magnitude > limit + (negative ? 1 : 0)) {
    return std::unexpected(negative ? "number too small to fit in target type"
                                    : "number too large to fit in target type");
  }
  // `-0` is let through and reads as 0.
  if (negative && magnitude != 0) {
    // Leading zeros are dropped from the message: `-007` with a maximum of 65535 gives `-7 is not
    // in 0..=65535`. The search always finds a digit because the magnitude is not zero.
    return std::unexpected("-" + std::string(digits.substr(digits.find_first_not_of('0'))) +
                           " is not in 0..=" + std::to_string(max));
  }
  if (magnitude > max) return std::unexpected(std::to_string(magnitude) + " is not in 0..=" + std::to_string(max));
  return magnitude;
}

}  // namespace

std::expected<std::uint16_t, std::string> parse_u16(std::string_view text) {
  auto value = parse_bounded(text, 65535);
  if (!value) return std::unexpected(value.error());
  // The cast loses nothing, since the bounded reader has already refused anything above 65535.
  return static_cast<std::uint16_t>(*value);
}

std::expected<std::uint32_t, std::string> parse_u32(std::string_view text) {
  auto value = parse_bounded(text, 4294967295u);
  if (!value) return std::unexpected(value.error());
  return static_cast<std::uint32_t>(*value);
}

std::expected<double, std::string> parse_f64(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse float from empty string");
  bool negative = text.front() == '-';
  // The sign is taken off once for words and digits alike, so `-inf` works and `+-1` fails as a
  // literal.
  std::string_view body = (text.front() == '+' || negative) ? text.substr(1) : text;
  double value = 0;
  if (text::equals_ascii_caseless(body, "inf") || text::equals_ascii_caseless(body, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (text::equals_ascii_caseless(body, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (is_decimal_float(body)) {
    // strtod in the "C" locale: out-of-range values become infinity or zero, as wanted.
    std::string copy(body);
    // The copy supplies the terminating null that strtod needs and a string_view does not promise.
    // The syntax check before it keeps out forms strtod would also take, such as hexadecimal.
    value = std::strtod(copy.c_str(), nullptr);
  } else {
    return std::unexpected("invalid float literal");
  }
  return negative ? -value : value;
}

std::expected<LineRange, std::string> parse_line_range(std::string_view value) {
  auto refuse = [&] {
    return std::unexpected("expected a line like `55` or a range like `55-56`, got `" + std::string(value) + "`");
  };
  std::size_t hyphen = value.find('-');
  std::string_view left = hyphen == std::string_view::npos ? value : value.substr(0, hyphen);
  // Without a hyphen both halves are the whole text, so `55` becomes 55 to 55. Only the first
  // hyphen splits: `5-6-7` leaves `6-7` on the right, which is not a number, and `55-` leaves an
  // empty half; both are refused.
  std::string_view right = hyphen == std::string_view::npos ? value : value.substr(hyphen + 1);
  auto start = read_line_number(left);
  if (!start) return refuse();
  auto end = read_line_number(right);
  if (!end) return refuse();
  // Lines count from 1 and the end is included, so `0` and `9-5` are refused and `5-5` is one
  // line.
  if (*start < 1 || *start > *end) return refuse();
  return LineRange{*start, *end};
}

std::expected<Region, std::string> parse_region(std::string_view value) {
  std::vector<double> numbers;
  std::size_t begin = 0;
  // Runs once more after the last comma, so a trailing comma yields an empty piece and an error,
  // and empty text fails on its first piece.
  while (true) {
    std::size_t comma = value.find(',', begin);
    std::string_view piece = value.substr(begin, comma == std::string_view::npos ? std::string_view::npos
                                                                                  : comma - begin);
    auto number = parse_f64(text::trim(piece));
    if (!number) {
      return std::unexpected("expected `x,y` or `x,y,w,h` with numbers, got `" + std::string(value) + "`");
    }
    numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  if (numbers.size() != 2 && numbers.size() != 4) {
    return std::unexpected("expected `x,y` or `x,y,w,h`, got `" + std::string(value) + "`");
  }
  // Two numbers name a point, and width and height then stay unset.
  Region region{numbers[0], numbers[1], std::nullopt, std::nullopt};
  // A NaN, which the float reader accepts, makes these comparisons false and so ends up refused;
  // infinities fall outside the bounds.
  bool inside = region.x >= 0 && region.x <= 1 && region.y >= 0 && region.y <= 1;
  if (numbers.size() == 4) {
    double w = numbers[2];
    double h = numbers[3];
    // Leaves room for rounded shares whose sum lands just past the edge: 0.3333333334 +
    // 0.6666666667 is 1.0000000001 and still passes. The corner itself gets no such margin.
    constexpr double far_edge = 1.000000001;
    inside = inside && region.x + w <= far_edge && region.y + h <= far_edge && w > 0 && h > 0;
    region.w = w;
    region.h = h;
  }
  if (!inside) {
    return std::unexpected("`" + std::string(value) +
                           "` reaches outside the picture: every number is a share from 0 to 1");
  }
  return region;
}

}  // namespace zenip::cli
