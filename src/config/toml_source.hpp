#pragma once
// Records read from parsed TOML with the record framework: the same descriptors as
// JSON, through a source that walks a toml::Value. Its errors are reading errors
// with the key path from the value read down to the failing key and the byte range
// of the key or value at fault.
//
// How the TOML source presents the text to the generic reader:
// - a table's keys come in ascending byte order, so the first failure is the one of
//   the first key in that order;
// - a record given as an array of its values reads field by field in declared order;
//   elements after the last field are neither read nor checked;
// - a date-time where a record is expected is a table with the one key
//   "$__toml_datetime", which no record knows; where a map is expected it fails;
// - an enumeration is its text, or a table whose one key is the text and whose value
//   is an empty table or array.
#include <expected>
#include <optional>

#include "config/toml.hpp"
#include "core/record.hpp"

namespace zenip::toml {

// The key a record's reader is shown a date-time under.
inline constexpr std::string_view date_time_key = "$__toml_datetime";

// Reads `value` into `*out` through `codec`; nothing, or the reading error (the text
// not attached: see finish_error).
std::optional<ReadError> read_with(const Value& value, const record::Codec& codec, void* out);

template <class T>
std::expected<T, ReadError> read_record(const Value& value) {
  T out{};
  if (auto error = read_with(value, record::codec_of<T>(), &out)) return std::unexpected(std::move(*error));
  return out;
}

}  // namespace zenip::toml
