// `{{name}}` references, dynamic values and the file variables lookup.
#include "requests/variables.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "core/env.hpp"
#include "core/siphash.hpp"
#include "core/text.hpp"
#include "core/time.hpp"

namespace zenip::requests {
namespace {

// Compared with a depth that starts at 0, this lets values be substituted on levels 1 to 5. It
// also ends a variable that names itself: with `a` defined as `x{{a}}`, the text `{{a}}` becomes
// six x followed by `{{a}}`, and that remainder is not noted as missing.
constexpr unsigned deepest_expansion = 4;  // deeper values go in as they are

// SipHash-1-3 of one 64-bit word (its 8 bytes, low first) under the two keys: the
// numbers behind the dynamic values need no cryptographic quality, only no repeats in
// practice.
std::uint64_t keyed_siphash13(std::uint64_t key0, std::uint64_t key1, std::uint64_t word) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  return text::siphash13(std::string_view(bytes, 8), key0, key1);
}

// Per-thread keys drawn once; the first grows by one on every draw.
std::uint64_t next_random() {
  thread_local std::array<std::uint64_t, 2> keys = [] {
    std::random_device device;
    auto draw = [&device] { return (std::uint64_t{device()} << 32) | device(); };
    return std::array<std::uint64_t, 2>{draw(), draw()};
  }();
  // Two draws within one clock reading still hash under different keys.
  ++keys[0];
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::system_now().time_since_epoch());
  return keyed_siphash13(keys[0], keys[1], static_cast<std::uint64_t>(nanos.count()));
}

std::string random_uuid() {
  std::array<unsigned char, 16> bytes{};
  for (int half = 0; half < 2; ++half) {
    std::uint64_t number = next_random();
    for (int i = 0; i < 8; ++i) bytes[half * 8 + i] = static_cast<unsigned char>(number >> (56 - 8 * i));
  }
  // The upper bits mark a version 4 UUID of the standard variant: AB in byte 6 becomes 4B, FF in
  // byte 8 becomes BF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += fmt::format("{:02x}", bytes[i]);
  }
  return text;
}

std::string iso_timestamp() {
  auto since = clock::system_now().time_since_epoch();
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // The remainders count from midnight UTC and need a clock at or after the epoch: 90,061,005 ms
  // is day 1, 01:01:01.005.
  std::int64_t seconds = millis / 1000;
  std::int64_t days = seconds / 86400;
  std::int64_t in_day = seconds % 86400;
  time::CivilDate date = time::civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month, date.day, in_day / 3600,
                     in_day / 60 % 60, in_day % 60, millis % 1000);
}

}  // namespace

std::optional<std::string> dynamic_value(std::string_view name) {
  if (name == "$uuid" || name == "$random.uuid") return random_uuid();
  if (name == "$timestamp") {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock::system_now().time_since_epoch());
    return std::to_string(seconds.count());
  }
  if (name == "$isoTimestamp") return iso_timestamp();
  if (name == "$randomInt") return std::to_string(next_random() % 1000);
  return std::nullopt;
}

std::string substitute_variables(std::string_view text, const VariableLookup& lookup, MissingNames& missing,
                                 unsigned depth) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    // The nearest `}}` closes the reference, so `{{a {{b}}` is one reference with the name `a
    // {{b`.
    std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    std::string_view name = text::trim(text.substr(open + 2, close - open - 2));
    // The lookup comes first, so a variable named `$uuid` hides the dynamic value.
    if (auto value = lookup(name)) {
      out += depth > deepest_expansion ? *value : substitute_variables(*value, lookup, missing, depth + 1);
    } else if (auto made_up = dynamic_value(name)) {
      out += *made_up;
    } else {
      out.append(text.substr(open, close + 2 - open));
      if (std::ranges::find(missing, name) == missing.end()) missing.emplace_back(name);
    }
    // The search goes on in the source text, not in the inserted value, so braces at a value's end
    // never pair up with the text after it.
    at = close + 2;
  }
  out.append(text.substr(at));
  return out;
}

VariableLookup file_variable_lookup(const HttpFile& file) {
  // `file` is read at each call, so a variable added to it later is found too.
  return [&file](std::string_view name) -> std::optional<std::string> {
    for (auto variable = file.variables.rbegin(); variable != file.variables.rend(); ++variable) {
      if (variable->name == name) return variable->value;
    }
    return std::nullopt;
  };
}

}  // namespace zenip::requests
