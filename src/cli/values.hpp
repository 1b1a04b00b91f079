#pragma once
// Values the command line reads beyond plain text: the enumerated option values, the
// numbers, and the two forms of the comment commands (a range of lines, a mark on a picture).
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/shared/anchor.hpp"

namespace zenip::cli {

// One word of an enumeration: the exact word typed on the command line and its help.
struct EnumValue {
  std::string_view name;
  std::string_view help;
};

enum class HookEvent {
  SubagentStart,
  SubagentStop,
  Context,
  PermissionRequest,
  PermissionAsk,
  AskQuestion,
  Stop,
  FileWritten,
  ToolUsed,
};
enum class IntegrationAgent { Claude, Opencode };
enum class SkillAgent { Claude };
enum class ImageFormat { Png, Svg };
enum class Theme { Dark, Light };
enum class Author { User, Agent };
enum class Side { Old, New };
enum class Shell { Bash, Elvish, Fish, Powershell, Zsh };

// The words of each enumeration, in their fixed order (the order of help and completion).
std::span<const EnumValue> enum_values(std::type_identity<HookEvent>);
std::span<const EnumValue> enum_values(std::type_identity<IntegrationAgent>);
std::span<const EnumValue> enum_values(std::type_identity<SkillAgent>);
std::span<const EnumValue> enum_values(std::type_identity<ImageFormat>);
std::span<const EnumValue> enum_values(std::type_identity<Theme>);
std::span<const EnumValue> enum_values(std::type_identity<Author>);
std::span<const EnumValue> enum_values(std::type_identity<Side>);
std::span<const EnumValue> enum_values(std::type_identity<Shell>);

template <class E>
std::span<const EnumValue> values_of() {
  return enum_values(std::type_identity<E>{});
}

// The value a typed word names: exact, case-sensitive, no prefixes.
template <class E>
std::optional<E> enum_from_name(std::string_view word) {
  auto values = values_of<E>();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].name == word) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class E>
std::string_view enum_name(E value) {
  return values_of<E>()[static_cast<std::size_t>(value)].name;
}

// A line or a closed range of lines, counted from 1.
struct LineRange {
  std::uint32_t start = 1;
  std::uint32_t end = 1;
  bool operator==(const LineRange&) const = default;
};

// A mark on a picture: the anchor's own record.
using Region = model::Region;

// `55`, `55-56`: the value of `--lines`, or why it is refused.
std::expected<LineRange, std::string> parse_line_range(std::string_view value);
// `x,y` or `x,y,w,h`: the value of `--region`, or why it is refused.
std::expected<Region, std::string> parse_region(std::string_view value);

// Decimal numbers as the command line reads them; the error is the reason shown to the user.
std::expected<std::uint64_t, std::string> parse_u64(std::string_view text);
std::expected<std::uint16_t, std::string> parse_u16(std::string_view text);
std::expected<std::uint32_t, std::string> parse_u32(std::string_view text);
std::expected<double, std::string> parse_f64(std::string_view text);

}  // namespace zenip::cli
