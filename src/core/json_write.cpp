#include <charconv>
#include <cmath>

#include "core/json.hpp"

namespace zenip::json {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void write_value(std::string& out, const value& v, int indent, bool pretty);

void newline(std::string& out, int indent) {
  out += '\n';
  out.append(static_cast<size_t>(indent) * 2, ' ');
}

void write_object(std::string& out, const object& o, int indent, bool pretty) {
  if (o.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& member : o) {
    if (!first) out += ',';
    first = false;
    if (pretty) newline(out, indent + 1);
    write_string(out, member.key());
    out += pretty ? ": " : ":";
    write_value(out, member.value(), indent + 1, pretty);
  }
  if (pretty) newline(out, indent);
  out += '}';
}

void write_array(std::string& out, const array& a, int indent, bool pretty) {
  if (a.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const auto& element : a) {
    if (!first) out += ',';
    first = false;
    if (pretty) newline(out, indent + 1);
    write_value(out, element, indent + 1, pretty);
  }
  if (pretty) newline(out, indent);
  out += ']';
}

void write_value(std::string& out, const value& v, int indent, bool pretty) {
  switch (v.kind()) {
    case boost::json::kind::null: out += "null"; break;
    case boost::json::kind::bool_: out += v.get_bool() ? "true" : "false"; break;
    case boost::json::kind::int64: write_int(out, v.get_int64()); break;
    case boost::json::kind::uint64: write_uint(out, v.get_uint64()); break;
    case boost::json::kind::double_: write_double(out, v.get_double()); break;
    case boost::json::kind::string: write_string(out, v.get_string()); break;
    case boost::json::kind::array: write_array(out, v.get_array(), indent, pretty); break;
    case boost::json::kind::object: write_object(out, v.get_object(), indent, pretty); break;
  }
}

}  // namespace

void write_compact(std::string& out, const value& v) { write_value(out, v, 0, false); }
void write_pretty(std::string& out, const value& v) { write_value(out, v, 0, true); }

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
  out += '"';
  size_t run = 0;  // start of the pending run of unescaped bytes
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex_digits[c >> 4];
        out += hex_digits[c & 0xF];
    }
  }
  out.append(text.substr(run));
  out += '"';
}

void write_int(std::string& out, std::int64_t number) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void write_uint(std::string& out, std::uint64_t number) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void write_double(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  if (number == 0) {
    out += std::signbit(number) ? "-0.0" : "0.0";
    return;
  }
  // The shortest round-trip digits in scientific form, then laid out by our rules:
  // plain notation for decimal exponents -5 to 15, else d.ddde±x.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  auto e = sci.find('e');
  char digits[24];
  size_t count = 0;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits[count++] = c;
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  if (exponent >= -5 && exponent < 16) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out.append(digits, count);
    } else {
      size_t whole = static_cast<size_t>(exponent) + 1;
      if (count <= whole) {
        out.append(digits, count);
        out.append(whole - count, '0');
        out += ".0";
      } else {
        out.append(digits, whole);
        out += '.';
        out.append(digits + whole, count - whole);
      }
    }
    return;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out.append(digits + 1, count - 1);
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  write_int(out, exponent < 0 ? -exponent : exponent);
}

}  // namespace zenip::json
