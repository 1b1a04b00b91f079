#pragma once
// JSON text in and out. The in-memory value is Boost.JSON's `value` (objects keep
// insertion order); reading and writing text are our own so that numbers, escapes,
// layout and error messages come out exactly as zenip's records require.
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

namespace zenip::json {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// ---- writing ----

// One line, no white space: {"a":1,"b":[true,null]}
void write_compact(std::string& out, const value& v);
// Two-space indent, ": " after keys, `{}` and `[]` when empty, no trailing newline.
void write_pretty(std::string& out, const value& v);
std::string to_compact(const value& v);
std::string to_pretty(const value& v);

// A quoted JSON string: only `"`, `\`, and characters below U+0020 are escaped
// (\b \f \n \r \t, else \u00xx with lower-case hex); everything else is copied.
void write_string(std::string& out, std::string_view text);
// Shortest round-trip form: 0.0, 1.0, 0.25, 1e+16, 1.5e-7; NaN and infinities as null.
void write_double(std::string& out, double number);
void write_int(std::string& out, std::int64_t number);
void write_uint(std::string& out, std::uint64_t number);

}  // namespace zenip::json
