// The compact and pretty writers of json::value, through the cursor of
// json_cursor.hpp into the output string's own buffer.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/json.hpp"
#include "core/json_cursor.hpp"

namespace zenip::json {

namespace out {

// The shortest round-trip digits come from to_chars in scientific form and are laid
// out as plain notation for decimal exponents -5 to 15, else as d.ddde±x.
char* format_double(char* p, double number) {
  if (!std::isfinite(number)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  if (number == 0) {
    if (std::signbit(number)) *p++ = '-';
    std::memcpy(p, "0.0", 3);
    return p + 3;
  }
  if (number < 0) {
    *p++ = '-';
    number = -number;
  }
  char sci[max_number_length];
  char* sci_end = std::to_chars(sci, sci + sizeof sci, number, std::chars_format::scientific).ptr;
  // sci is d[.ddd]e±xx: gather the digits without the point, and the exponent.
  char digits[24];
  std::size_t count = 0;
  const char* q = sci;
  for (; *q != 'e'; ++q) {
    if (*q != '.') digits[count++] = *q;
  }
  ++q;  // past 'e'
  bool negative_exponent = *q++ == '-';
  int exponent = 0;
  std::from_chars(q, sci_end, exponent);
  if (negative_exponent) exponent = -exponent;

  if (exponent >= -5 && exponent < 16) {
    if (exponent < 0) {
      const std::size_t zeros = static_cast<std::size_t>(-exponent - 1);
      std::memcpy(p, "0.", 2);
      p += 2;
      std::memset(p, '0', zeros);
      p += zeros;
      std::memcpy(p, digits, count);
      return p + count;
    }
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (count <= whole) {
      std::memcpy(p, digits, count);
      p += count;
      std::memset(p, '0', whole - count);
      p += whole - count;
      std::memcpy(p, ".0", 2);
      return p + 2;
    }
    std::memcpy(p, digits, whole);
    p += whole;
    *p++ = '.';
    std::memcpy(p, digits + whole, count - whole);
    return p + count - whole;
  }
  *p++ = digits[0];
  if (count > 1) {
    *p++ = '.';
    std::memcpy(p, digits + 1, count - 1);
    p += count - 1;
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  return std::to_chars(p, p + 4, exponent < 0 ? -exponent : exponent).ptr;
}

void put_string(Cursor& cursor, std::string_view text) {
  // Most strings need no escape: checked and copied in one pass, a word at a time
  // (the room of one word more lets the last store run past), then their tail.
  const std::size_t size = text.size();
  const char* in = text.data();
  char* out = cursor.room(size + 2 + 16);
  *out++ = '"';
  std::size_t plain = 0;
  if constexpr (scan::has_blocks) {
    for (; plain + 16 <= size; plain += 16) {
      if (scan::block_specials(in + plain) != 0) break;
      std::memcpy(out + plain, in + plain, 16);
    }
  }
  for (; plain + 8 <= size; plain += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + plain, sizeof word);
    if (scan::special_bytes(word) != 0) break;
    std::memcpy(out + plain, &word, sizeof word);
  }
  if (plain < size && size >= 8 && plain + 8 > size) {
    // The tail as the last word of the text, overlapping what was copied.
    std::uint64_t word;
    std::memcpy(&word, in + size - 8, sizeof word);
    if (scan::special_bytes(word) == 0) {
      std::memcpy(out + size - 8, &word, sizeof word);
      plain = size;
    }
  }
  if (size >= 4 && size < 8) {
    // Four to seven bytes (most ids): the first and the last four, overlapping, as one word.
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, in, sizeof head);
    std::memcpy(&tail, in + size - 4, sizeof tail);
    if (scan::special_bytes(head | std::uint64_t{tail} << 32) == 0) {
      std::memcpy(out, &head, sizeof head);
      std::memcpy(out + size - 4, &tail, sizeof tail);
      plain = size;
    }
  }
  while (plain < size && !scan::is_special(in[plain])) {
    out[plain] = in[plain];
    ++plain;
  }
  out += plain;
  for (std::size_t i = plain; i < size;) {
    cursor.commit(out);
    out = escape_byte(cursor.room(6), static_cast<unsigned char>(text[i++]));
    std::string_view rest = text.substr(i);
    plain = scan::plain_prefix(rest);
    cursor.commit(out);
    out = cursor.room(plain + 1);
    std::memcpy(out, rest.data(), plain);
    out += plain;
    i += plain;
  }
  *out++ = '"';
  cursor.commit(out);
}

}  // namespace out

namespace {

using out::Cursor;
using out::max_number_length;
using out::put_integer;
using out::put_newline;
using out::put_string;

template <bool Pretty>
void put_value(Cursor& cursor, const value& v, int indent);

// What goes before a member's value: the separator (none before the first member),
// the line break and indent when pretty, the quoted key and the colon. A key that
// needs no escape (nearly all) is written in one piece.
template <bool Pretty>
void put_key(Cursor& cursor, std::string_view key, bool first, int indent) {
  const std::size_t spaces = Pretty ? static_cast<std::size_t>(indent) * 2 : 0;
  char* p = cursor.room(key.size() + spaces + 6);
  if (!first) *p++ = ',';
  if constexpr (Pretty) {
    *p++ = '\n';
    std::memset(p, ' ', spaces);
    p += spaces;
  }
  if (scan::plain_prefix(key) == key.size()) {
    *p++ = '"';
    std::memcpy(p, key.data(), key.size());
    p += key.size();
    *p++ = '"';
  } else {
    cursor.commit(p);
    put_string(cursor, key);
    p = cursor.room(2);
  }
  *p++ = ':';
  if constexpr (Pretty) *p++ = ' ';
  cursor.commit(p);
}

template <bool Pretty>
void put_object(Cursor& cursor, const object& o, int indent) {
  if (o.empty()) {
    cursor.put("{}");
    return;
  }
  cursor.put('{');
  bool first = true;
  for (const auto& member : o) {
    put_key<Pretty>(cursor, member.key(), first, indent + 1);
    first = false;
    put_value<Pretty>(cursor, member.value(), indent + 1);
  }
  if constexpr (Pretty) put_newline(cursor, indent);
  cursor.put('}');
}

template <bool Pretty>
void put_array(Cursor& cursor, const array& a, int indent) {
  if (a.empty()) {
    cursor.put("[]");
    return;
  }
  cursor.put('[');
  bool first = true;
  for (const auto& element : a) {
    if (!first) cursor.put(',');
    first = false;
    if constexpr (Pretty) put_newline(cursor, indent + 1);
    put_value<Pretty>(cursor, element, indent + 1);
  }
  if constexpr (Pretty) put_newline(cursor, indent);
  cursor.put(']');
}

template <bool Pretty>
void put_value(Cursor& cursor, const value& v, int indent) {
  switch (v.kind()) {
    case boost::json::kind::null: cursor.put("null"); break;
    case boost::json::kind::bool_: cursor.put(v.get_bool() ? "true" : "false"); break;
    case boost::json::kind::int64: put_integer(cursor, v.get_int64()); break;
    case boost::json::kind::uint64: put_integer(cursor, v.get_uint64()); break;
    case boost::json::kind::double_: {
      char* p = cursor.room(max_number_length);
      cursor.commit(out::format_double(p, v.get_double()));
      break;
    }
    case boost::json::kind::string: put_string(cursor, v.get_string()); break;
    case boost::json::kind::array: put_array<Pretty>(cursor, v.get_array(), indent); break;
    case boost::json::kind::object: put_object<Pretty>(cursor, v.get_object(), indent); break;
  }
}

}  // namespace

void write_compact(std::string& out, const value& v) {
  Cursor cursor(out, Cursor::Growth::ahead);
  put_value<false>(cursor, v, 0);
}

void write_pretty(std::string& out, const value& v) {
  Cursor cursor(out, Cursor::Growth::ahead);
  put_value<true>(cursor, v, 0);
}

std::string to_compact(const value& v) {
  std::string out;
  write_compact(out, v);
  return out;
}

std::string to_pretty(const value& v) {
  std::string out;
  write_pretty(out, v);
  return out;
}

void write_string(std::string& out, std::string_view text) {
  Cursor cursor(out, Cursor::Growth::exact);
  put_string(cursor, text);
}

void write_int(std::string& out, std::int64_t number) {
  char buffer[max_number_length];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

void write_uint(std::string& out, std::uint64_t number) {
  char buffer[max_number_length];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

void write_double(std::string& out, double number) {
  char buffer[max_number_length];
  out.append(buffer, out::format_double(buffer, number));
}

}  // namespace zenip::json
