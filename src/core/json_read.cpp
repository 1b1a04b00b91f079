// The JSON text tokenizer and the builders of `value` and `Content` on top of it.
#include <algorithm>
#include <array>
#include <boost/json/value_stack.hpp>
#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <fmt/format.h>
#include <iterator>
#include <limits>

#include "core/error.hpp"
#include "core/json_reader.hpp"
#include "core/json_scan.hpp"
#include "core/text.hpp"

namespace zenip::json {
namespace {


// Whether the raw bytes of a string are UTF-8; its ASCII start needs no decoding.
bool valid_utf8(std::string_view raw) { return text::is_valid_utf8(raw.substr(scan::ascii_prefix(raw))); }

// Yields 0 to 15 for a hex digit of either case and -1 for any other byte; hex_escape() relies on
// the negative result to refuse an escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one code point in one to four bytes, by range. U+00E9 takes the second branch: 0xE9 >> 6
// is 3, giving 0xC3, and the low six bits 0x29 give 0xA9. The number itself is not checked, so the
// caller must have ruled out surrogates and joined pairs already, as escape() does.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Rust-style debug escaping, the way an error quotes a text it found.
void append_debug_escaped(std::string& out, std::string_view s) {
  // Goes byte by byte, not by code point. A multi-byte character outside the C1 range passes
  // through unchanged because each of its bytes reaches the last branch.
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      // In UTF-8 the code points 0x80 to 0x9F are 0xC2 followed by a byte equal to the code point,
      // so the second byte can be printed as it is. The extra increment then steps over that byte,
      // which would otherwise be copied raw after its escape.
      out += fmt::format("\\u{{{:x}}}", c);
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[i + 1]));  // C1 controls
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Builds a `value` the way Boost.JSON's own parser does: scalars and keys go on a
// value stack, and each array or object is made once its count is known, in one
// allocation. A repeated key keeps its first place and takes the last value.
class ValueBuilder {
 public:
  // The value_stack uses temp_ as its initial buffer, so the builder has to stay where it was made
  // while a value is being built. reset() readies the stack for a new value before the first push.
  ValueBuilder() : stack_({}, temp_, sizeof temp_) { stack_.reset(); }
  void null() { stack_.push_null(); }
  void boolean(bool b) { stack_.push_bool(b); }
  void number(const Number& n) {
    switch (n.kind) {
      case Number::Kind::u64: stack_.push_uint64(n.u); return;
      case Number::Kind::i64: stack_.push_int64(n.i); return;
      case Number::Kind::f64: break;
    }
    stack_.push_double(n.f);
  }
  void string(std::string_view s) { stack_.push_string(s); }
  void key(std::string_view k) { stack_.push_key(k); }
  // The count must equal the number of values pushed since the array began, with nested containers
  // counting as one each, since the stack replaces exactly that many entries with the array.
  void array(std::size_t count) { stack_.push_array(count); }
  // Here the count is of members: each is a key() followed by one complete value, in that order.
  void object(std::size_t count) { stack_.push_object(count); }
  // Valid once, after exactly one complete value has been pushed.
  value take() { return stack_.release(); }

 private:
  unsigned char temp_[4096];  // the stack's first room, before it allocates
  boost::json::value_stack stack_;
};

// Builds `Content` the same way: every member kept, in order; each container takes
// its finished elements off the stack once they are all read. The stacks are the
// reader's, so their room serves one value after another.
class ContentBuilder {
 public:
  ContentBuilder(std::vector<Content>& stack, std::vector<std::string>& keys) : stack_(stack), keys_(keys) {
    // Clearing here, not at the end, makes the shared stacks usable again after a read that threw
    // halfway and left elements behind. It also means that only one ContentBuilder may work on a
    // pair of stacks at a time.
    stack_.clear();
    keys_.clear();
  }
  void null() { stack_.emplace_back(); }
  void boolean(bool b) { stack_.push_back(Content::of_bool(b)); }
  void number(const Number& n) {
    switch (n.kind) {
      case Number::Kind::u64: stack_.push_back(Content::of_u64(n.u)); return;
      case Number::Kind::i64: stack_.push_back(Content::of_i64(n.i)); return;
      case Number::Kind::f64: break;
    }
    stack_.push_back(Content::of_f64(n.f));
  }
  void string(std::string_view s) { stack_.push_back(Content::of_string(s)); }
  void key(std::string_view k) { keys_.emplace_back(k); }
  void array(std::size_t count) { stack_.push_back(gather(Content::of_array(), count)); }
  // Inner containers have already taken their own entries off, so the last `count` keys and values
  // belong to this object. For {"a":1,"b":[2,3]} the stack holds 1, 2, 3; array(2) turns it into
  // 1, [2,3]; then object(2) takes both, along with the keys a and b. Key and item stay paired by
  // index, and duplicate keys are kept.
  void object(std::size_t count) {
    Content node = gather(Content::of_object(), count);
    node.keys.assign(std::make_move_iterator(keys_.end() - static_cast<std::ptrdiff_t>(count)),
                     std::make_move_iterator(keys_.end()));
    keys_.resize(keys_.size() - count);
    stack_.push_back(std::move(node));
  }
  // Needs a finished value on the stack: back() on an empty vector is undefined. After one
  // complete value, this leaves the stack empty.
  Content take() {
    Content result = std::move(stack_.back());
    stack_.pop_back();
    return result;
  }

 private:
  // Moves the top `count` elements into the node in their reading order, then drops the moved-from
  // slots. The stack must hold at least `count` elements; a count of zero gives an empty container
  // and leaves the stack alone.
  Content gather(Content node, std::size_t count) {
    node.items.assign(std::make_move_iterator(stack_.end() - static_cast<std::ptrdiff_t>(count)),
                      std::make_move_iterator(stack_.end()));
    stack_.resize(stack_.size() - count);
    return node;
  }

  std::vector<Content>& stack_;
  std::vector<std::string>& keys_;
};

}  // namespace

// ---- messages

std::string ReadError::text() const {
  if (!positioned()) return message;
  return fmt::format("{} at line {} column {}", message, position.line, position.column);
}

double Number::as_double() const {
  // The kind names the union member that was written last, so it has to be tested before any of
  // them is read. Integers beyond 2^53 may be rounded by the conversion.
  switch (kind) {
    case Kind::u64: return static_cast<double>(u);
    case Kind::i64: return static_cast<double>(i);
    case Kind::f64: break;
  }
  return f;
}

std::string describe(const Number& n) {
  switch (n.kind) {
    case Number::Kind::u64: return fmt::format("integer `{}`", n.u);
    case Number::Kind::i64: return fmt::format("integer `{}`", n.i);
    case Number::Kind::f64: break;
  }
  std::string out = "floating point `";
  // Non-finite values get fixed spellings here, so write_double() is handed only finite ones.
  if (std::isnan(n.f)) {
    out += "NaN";
  } else if (std::isinf(n.f)) {
    out += n.f < 0 ? "-inf" : "inf";
  } else {
    write_double(out, n.f);
  }
  out += '`';
  return out;
}

std::string describe_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  append_debug_escaped(out, s);
  out += '"';
  return out;
}

std::string invalid_type(std::string_view found, std::string_view expecting) {
  return fmt::format("invalid type: {}, expected {}", found, expecting);
}

std::string invalid_value(std::string_view found, std::string_view expecting) {
  return fmt::format("invalid value: {}, expected {}", found, expecting);
}

std::string invalid_length(std::size_t length, std::string_view expecting) {
  return fmt::format("invalid length {}, expected {}", length, expecting);
}

// ---- positions

Position TextReader::position_of(std::size_t index) const {
  std::string_view head = text_.substr(0, index);
  std::size_t newline = head.rfind('\n');
  std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  auto lines = std::count(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
  return {static_cast<std::size_t>(lines) + 1, index - line_start};
}

namespace {
[[noreturn]] void throw_syntax(std::string_view message, Position where) {
  ReadError error(std::string(message), where);
  // The flag is what separates malformed text from the refusals thrown elsewhere as a plain
  // ReadError, so syntax failures have to come through here.
  error.syntax = true;
  throw error;
}
}  // namespace

void TextReader::fail(std::string_view message) const { throw_syntax(message, position()); }

void TextReader::fail_at_peek(std::string_view message) const { throw_syntax(message, peek_position()); }

void TextReader::place(ReadError& error) const {
  // A position set where the error arose is more exact than the reader's current one, so it is
  // never overwritten.
  if (!error.positioned()) error.position = position();
}

void TextReader::skip_indent() {
  // pos_ never exceeds the size here, which keeps the unsigned subtraction from wrapping. Fewer
  // than eight remaining bytes are left to the byte loop in peek_ws(), so stopping early loses
  // nothing.
  while (text_.size() - pos_ >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text_.data() + pos_, sizeof word);
    // XOR with eight spaces leaves zero bytes where the text has a space. The trailing zero bits
    // divided by 8 count the leading spaces, given that the first byte in memory is the lowest of
    // the word, as on little-endian machines. With three spaces and then a quote the lowest set
    // bit lies in the fourth byte, so pos_ moves by 3.
    if (std::uint64_t other = word ^ (scan::ones * ' ')) {
      pos_ += static_cast<std::size_t>(std::countr_zero(other) / 8);
      return;
    }
    pos_ += 8;
  }
}

// ---- scalars

void TextReader::ident(std::string_view rest) {
  // The mismatching byte is consumed before the failure, so the error names that byte: "nulx"
  // fails at column 4. What follows the word is not looked at; in "nullx" the extra letter is
  // refused by whoever reads the next separator or by finish().
  for (char expected : rest) {
    if (pos_ >= text_.size()) fail(msg::eof_value);
    if (text_[pos_++] != expected) fail(msg::expected_ident);
  }
}

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> exact_powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

Number TextReader::general_number(bool positive) {
  // For a negative number the start steps back over the sign already eaten, because to_double()
  // converts the text including its `-`.
  const std::size_t start = positive ? pos_ : pos_ - 1;
  if (pos_ >= text_.size()) fail(msg::eof_value);
  const char lead = text_[pos_++];
  // The digits read so far as one integer, while they fit 64 bits.
  std::uint64_t significand = 0;
  bool nonzero = false;  // some digit of the mantissa is not 0
  bool big = false;      // the digits do not fit 64 bits
  auto take_digit = [&](int digit) {
    nonzero |= digit != 0;
    // Tests before multiplying whether significand * 10 + digit would pass the 64-bit maximum.
    // Once `big` is set the significand stops growing and is no longer used as the value; the text
    // is converted again by to_double().
    if (!big && significand > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit)) / 10) big = true;
    if (!big) significand = significand * 10 + static_cast<unsigned>(digit);
  };
  if (lead == '0') {
    // A leading zero must stand alone. In "01" the error names the second digit, which has been
    // looked at but not consumed.
    if (is_digit(peek())) fail_at_peek(msg::invalid_number);
  } else if (lead >= '1' && lead <= '9') {
    take_digit(lead - '0');
    while (is_digit(peek())) take_digit(text_[pos_++] - '0');
  } else {
    fail(msg::invalid_number);
  }

  bool is_float = false;
  std::int64_t scale = 0;  // the value is significand * 10^scale while nothing was dropped
  if (peek() == '.') {
    ++pos_;
    is_float = true;
    std::size_t digits = 0;
    while (is_digit(peek())) {
      take_digit(text_[pos_++] - '0');
      ++digits;
      // Each fraction digit folded into the significand is paid for by one power of ten: "12.50"
      // gives significand 1250 and scale -2, which is 12.5.
      if (!big) --scale;
    }
    if (digits == 0) fail_at_peek(peek() < 0 ? msg::eof_value : msg::invalid_number);
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    is_float = true;
    bool positive_exponent = true;
    if (peek() == '+') {
      ++pos_;
    } else if (peek() == '-') {
      ++pos_;
      positive_exponent = false;
    }
    if (pos_ >= text_.size()) fail(msg::eof_value);
    char first = text_[pos_++];
    if (!is_digit(first)) fail(msg::invalid_number);
    std::int32_t exponent = first - '0';
    while (is_digit(peek())) {
      int digit = text_[pos_++] - '0';
      // The same test-before-multiply as for the mantissa, in 32 bits: 214748364 followed by 7
      // still fits, followed by 8 it does not. A zero mantissa stays zero under any exponent, so
      // "0e99999999999" is accepted.
      if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
        // An exponent past 32 bits: infinity is refused, anything else is zero.
        if (nonzero && positive_exponent) fail(msg::number_out_of_range);
        while (is_digit(peek())) ++pos_;
        return Number::of_f64(positive ? 0.0 : -0.0);
      }
      exponent = exponent * 10 + digit;
    }
    scale += positive_exponent ? exponent : -exponent;
  }

  // Integers that fit stay integers. The magnitude 2^63 needs its own case since it has no
  // positive int64 to negate. Anything larger, such as -9223372036854775809 or a positive value
  // past 64 bits, falls through and becomes a double.
  if (!is_float && !big) {
    if (positive) return Number::of_u64(significand);
    constexpr std::uint64_t min_magnitude = std::uint64_t{1} << 63;
    if (significand < min_magnitude) return Number::of_i64(-static_cast<std::int64_t>(significand));
    if (significand == min_magnitude) return Number::of_i64(std::numeric_limits<std::int64_t>::min());
  }
  // A significand a double holds exactly, scaled by a power of ten it holds exactly:
  // one multiplication or division rounds correctly, as the full conversion would.
  constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
  constexpr auto max_scale = static_cast<std::int64_t>(exact_powers_of_ten.size()) - 1;
  // The bounds also keep the table index within 0 to 22. "0.1" is computed as 1 / 10 here, while
  // "1e23" exceeds the table and goes to to_double().
  if (!big && significand <= exact_limit && scale >= -max_scale && scale <= max_scale) {
    double magnitude = static_cast<double>(significand);
    magnitude = scale < 0 ? magnitude / exact_powers_of_ten[static_cast<std::size_t>(-scale)]
                          : magnitude * exact_powers_of_ten[static_cast<std::size_t>(scale)];
    return Number::of_f64(positive ? magnitude : -magnitude);
  }
  return Number::of_f64(to_double(start, positive));
}

// Converts the text from `start` to pos_, so it has to be called when the whole number has been
// consumed and its grammar checked.
double TextReader::to_double(std::size_t start, bool positive) {
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  double result = 0;
  auto [ptr, ec] = std::from_chars(first, last, result);
  // Past this point the text is known to be a valid number outside the range of a double, so its
  // mantissa has a nonzero digit. The fraction search below depends on that.
  if (ec == std::errc()) return result;
  // Out of range: tell overflow from underflow by the decimal order of magnitude.
  std::string_view digits(first, static_cast<std::size_t>(last - first));
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  std::size_t exp_at = digits.find_first_of("eE");
  long long exponent = 0;
  if (exp_at != std::string_view::npos) {
    std::string_view e = digits.substr(exp_at + 1);
    // from_chars accepts a leading `-` but not a `+`, so the plus sign has to go first.
    if (!e.empty() && e.front() == '+') e.remove_prefix(1);
    std::from_chars(e.data(), e.data() + e.size(), exponent);
    digits = digits.substr(0, exp_at);
  }
  std::size_t point = digits.find('.');
  std::string_view whole = digits.substr(0, point);
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  long long order;
  // The order is the power of ten of the first nonzero digit. "12e400" gives 2 - 1 + 400 = 401, an
  // overflow and an error. "0.001e-400" has no whole digits left, its first nonzero fraction digit
  // is at index 2, and -400 - 2 - 1 = -403 makes it an underflow that reads as a signed zero.
  if (!whole.empty()) {
    order = static_cast<long long>(whole.size()) - 1 + exponent;
  } else {
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    order = exponent - static_cast<long long>(fraction.find_first_not_of('0')) - 1;
  }
  if (order > 0) fail(msg::number_out_of_range);
  return positive ? 0.0 : -0.0;
}

std::uint16_t TextReader::hex_escape() {
  // With fewer than four bytes left the position moves to the end of the text, so the error is
  // reported there and not at the escape.
  if (pos_ + 4 > text_.size()) {
    pos_ = text_.size();
    fail(msg::eof_string);
  }
  std::uint16_t code = 0;
  for (int k = 0; k < 4; ++k) {
    int digit = hex_value(text_[pos_++]);
    // The bad digit has been consumed already, so the error names it.
    if (digit < 0) fail(msg::invalid_escape);
    code = static_cast<std::uint16_t>(code * 16 + digit);
  }
  return code;
}

void TextReader::escape(std::string& out) {
  if (pos_ >= text_.size()) fail(msg::eof_string);
  switch (text_[pos_++]) {
    case '"': out += '"'; return;
    case '\\': out += '\\'; return;
    case '/': out += '/'; return;
    case 'b': out += '\b'; return;
    case 'f': out += '\f'; return;
    case 'n': out += '\n'; return;
    case 'r': out += '\r'; return;
    case 't': out += '\t'; return;
    case 'u': break;
    default: fail(msg::invalid_escape);
  }
  std::uint32_t code = hex_escape();
  // A low half can only follow a high one. Refusing it here, and demanding a low half below,
  // ensures that append_utf8() never receives a surrogate.
  if (code >= 0xDC00 && code <= 0xDFFF) fail(msg::lone_surrogate);
  if (code >= 0xD800 && code <= 0xDBFF) {
    for (char expected : {'\\', 'u'}) {
      if (pos_ >= text_.size()) fail(msg::eof_string);
      if (text_[pos_++] != expected) fail(msg::end_of_hex_escape);
    }
    std::uint32_t low = hex_escape();
    if (low < 0xDC00 || low > 0xDFFF) fail(msg::lone_surrogate);
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(out, code);
}

std::string_view TextReader::general_string() {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  // The quick path in string() moves pos_ only on success, so this still starts right after the
  // opening quote, whatever that path has looked at.
  const std::size_t opened = pos_;
  std::size_t run = pos_;  // start of the pending run of plain bytes
  bool above_ascii = false;
  bool copied = false;
  for (;;) {
    pos_ += scan::plain_run(data + pos_, data + size, above_ascii);
    if (pos_ >= size) fail(msg::eof_string);
    char c = data[pos_];
    if (c == '"') {
      std::string_view raw(data + opened, pos_ - opened);
      std::string_view result = raw;
      // Without an escape the result points into the text itself. With one it points into
      // scratch_, which the next string with an escape overwrites; callers have to copy it before
      // reading on.
      if (copied) {
        scratch_.append(data + run, pos_ - run);
        result = scratch_;
      }
      ++pos_;
      // Escapes are ASCII in the raw text, so the raw bytes decide validity.
      if (above_ascii && !valid_utf8(raw)) fail(msg::invalid_code_point);
      return result;
    }
    if (c == '\\') {
      // Cleared at the first escape only, so later ones in the same string append to what has been
      // decoded. For a\nb\tc the runs a, b and c are copied around the two decoded bytes, the last
      // run at the closing quote.
      if (!copied) scratch_.clear();
      copied = true;
      scratch_.append(data + run, pos_ - run);
      ++pos_;
      escape(scratch_);
      // The next run begins after the escape; otherwise its raw bytes would be copied as well as
      // its decoded form.
      run = pos_;
      continue;
    }
    ++pos_;
    fail(msg::control_character);
  }
}

// Follows the same loop as general_string() but builds nothing and leaves scratch_ untouched, so a
// view returned earlier stays valid across it.
void TextReader::skip_string() {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  const std::size_t opened = pos_;
  bool above_ascii = false;
  for (;;) {
    pos_ += scan::plain_run(data + pos_, data + size, above_ascii);
    if (pos_ >= size) fail(msg::eof_string);
    char c = data[pos_];
    if (c == '"') {
      std::string_view raw = text_.substr(opened, pos_ - opened);
      ++pos_;
      if (above_ascii && !valid_utf8(raw)) fail(msg::invalid_code_point);
      return;
    }
    if (c != '\\') fail(msg::control_character);
    ++pos_;
    if (pos_ >= size) fail(msg::eof_string);
    switch (text_[pos_++]) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      // The four hex digits are checked, but halves of a surrogate pair are not matched up, so a
      // skipped string can hold a lone one that reading it would refuse.
      case 'u': hex_escape(); break;  // a skipped text is not decoded
      default: fail(msg::invalid_escape);
    }
  }
}

// Starts at the first digit with any `-` already eaten. It checks the grammar alone: no value is
// computed, so a number too large for a double, such as 1e999, is skipped without an error.
void TextReader::skip_number() {
  if (pos_ >= text_.size()) fail(msg::invalid_number);
  char lead = text_[pos_++];
  if (lead == '0') {
    if (is_digit(peek())) fail_at_peek(msg::invalid_number);
  } else if (lead >= '1' && lead <= '9') {
    while (is_digit(peek())) ++pos_;
  } else {
    fail(msg::invalid_number);
  }
  if (peek() == '.') {
    ++pos_;
    if (!is_digit(peek())) fail_at_peek(msg::invalid_number);
    while (is_digit(peek())) ++pos_;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (pos_ >= text_.size()) fail(msg::invalid_number);
    if (!is_digit(text_[pos_++])) fail(msg::invalid_number);
    while (is_digit(peek())) ++pos_;
  }
}

// ---- whole values

template <class Builder>
void TextReader::any(Builder& builder) {
  // One value per call, recursing for each element; enter() caps the recursion. The builder gets a
  // container's parts first and its count last, the order both builders depend on.
  int c = peek_ws();
  switch (c) {
    // fail_at_peek() does not return, so this does not run on into the next case.
    case -1: fail_at_peek(msg::eof_value);
    case 'n': eat(); ident("ull"); builder.null(); return;
    case 't': eat(); ident("rue"); builder.boolean(true); return;
    case 'f': eat(); ident("alse"); builder.boolean(false); return;
    case '-': eat(); builder.number(number(false)); return;
    case '"': eat(); builder.string(string()); return;
    case '[': {
      // Called before the bracket is eaten, so that a nesting error names the bracket itself.
      enter();
      eat();
      std::size_t count = 0;
      bool first = true;
      while (next_element(first)) {
        any(builder);
        ++count;
      }
      leave();
      // next_element() stops the loop only with the closing bracket next, so here this just
      // consumes it.
      end_array();
      builder.array(count);
      return;
    }
    case '{': {
      enter();
      eat();
      std::size_t count = 0;
      bool first = true;
      while (auto key = next_key(first)) {
        builder.key(*key);  // copied before the value reuses the scratch space
        colon();
        any(builder);
        ++count;
      }
      leave();
      end_object();
      builder.object(count);
      return;
    }
    default:
      if (is_digit(c)) {
        // The digit is not eaten first: number() expects to stand on it.
        builder.number(number(true));
        return;
      }
      fail_at_peek(msg::expected_value);
  }
}

value TextReader::read_value() {
  ValueBuilder builder;
  any(builder);
  return builder.take();
}

Content TextReader::read_content() {
  ContentBuilder builder(content_stack_, content_keys_);
  any(builder);
  return builder.take();
}

void TextReader::skip_value() {
  // Takes the place of recursion: one byte per open container, telling whether a `]` or a `}` must
  // close it and whether keys are due.
  std::string frames;  // the open brackets, innermost last
  for (;;) {
    int c = peek_ws();
    bool opened = false;
    switch (c) {
      case -1: fail_at_peek(msg::eof_value);
      case 'n': eat(); ident("ull"); break;
      case 't': eat(); ident("rue"); break;
      case 'f': eat(); ident("alse"); break;
      case '-': eat(); skip_number(); break;
      case '"': eat(); skip_string(); break;
      case '[':
      case '{':
        enter();  // skipped levels count against the nesting limit like read ones
        eat();
        frames += static_cast<char>(c);
        opened = true;
        break;
      default:
        if (!is_digit(c)) fail_at_peek(msg::expected_value);
        skip_number();
    }
    if (frames.empty()) return;
    // Close what ends here and read the separator before the next value.
    bool accept_comma = !opened;
    char frame = frames.back();
    // Runs on through successive closings: after the 1 in [[1]] both brackets are consumed here,
    // and the empty stack ends the skip.
    for (;;) {
      int d = peek_ws();
      if (d == ',' && accept_comma) {
        eat();
        break;
      }
      if ((d == ']' && frame == '[') || (d == '}' && frame == '{')) {
        eat();
        leave();
        frames.pop_back();
        if (frames.empty()) return;
        frame = frames.back();
        accept_comma = true;
        continue;
      }
      if (d < 0) fail_at_peek(frame == '[' ? msg::eof_list : msg::eof_object);
      if (accept_comma) fail_at_peek(frame == '[' ? msg::expected_list_comma : msg::expected_object_comma);
      break;  // the first value of a container just opened
    }
    // Inside an object the key and its colon are read here, so the outer loop always starts at a
    // value. After a comma this also refuses a closing brace, since a quote has to come next.
    if (frame == '{') {
      int k = peek_ws();
      if (k != '"') fail_at_peek(k < 0 ? msg::eof_object : msg::key_must_be_string);
      eat();
      skip_string();
      int separator = peek_ws();
      if (separator != ':') fail_at_peek(separator < 0 ? msg::eof_object : msg::expected_colon);
      eat();
    }
  }
}

void TextReader::finish() {
  if (peek_ws() >= 0) fail_at_peek(msg::trailing_characters);
}

void TextReader::invalid_type(std::string_view expecting) {
  // Uses peek(), not peek_ws(), so white space must have been skipped already. Scalars are
  // consumed to quote them in the message, and malformed ones raise their own syntax error
  // instead. Arrays and objects are named from the bracket alone and not read.
  int c = peek();
  std::string found;
  switch (c) {
    case 'n': eat(); ident("ull"); found = "null"; break;
    case 't': eat(); ident("rue"); found = describe_bool(true); break;
    case 'f': eat(); ident("alse"); found = describe_bool(false); break;
    case '-': eat(); found = describe(number(false)); break;
    case '"': eat(); found = describe_string(string()); break;
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
      if (!is_digit(c)) fail_at_peek(msg::expected_value);
      found = describe(number(true));
  }
  // Well-formed JSON of another type: the reader's refusal, no syntax error.
  throw ReadError(json::invalid_type(found, expecting), position());
}

// ---- containers




void TextReader::end_array() {
  int c = peek_ws();
  if (c == ']') {
    eat();
    return;
  }
  if (c == ',') {
    // The comma is consumed so that the error names the byte after it: the bracket in "1,]", or
    // the start of an element the caller did not expect.
    eat();
    fail_at_peek(peek_ws() == ']' ? msg::trailing_comma : msg::trailing_characters);
  }
  fail_at_peek(c < 0 ? msg::eof_list : msg::trailing_characters);
}

void TextReader::end_object() {
  int c = peek_ws();
  if (c == '}') {
    eat();
    return;
  }
  // Unlike in end_array(), the comma stays unread and is itself the byte the error names, whatever
  // follows it.
  if (c == ',') fail_at_peek(msg::trailing_comma);
  fail_at_peek(c < 0 ? msg::eof_object : msg::trailing_characters);
}

// ---- entry points

value parse(std::string_view text) {
  TextReader reader(text);
  try {
    value result = reader.read_value();
    // Without this, text after the first value, as in "1 2", would be accepted and ignored.
    reader.finish();
    return result;
  } catch (ReadError& error) {
    // Must run before text() is taken, which leaves out the line and column when the error has no
    // position.
    reader.place(error);
    throw Error(error.text());
  }
}

value parse_or_null(std::string_view text) {
  // Malformed text and the literal null give the same result, so a caller who must tell them apart
  // needs parse(). Exceptions other than Error still pass through.
  try {
    return parse(text);
  } catch (const Error&) {
    return nullptr;
  }
}

Content parse_content(std::string_view text) {
  TextReader reader(text);
  try {
    // Differs from parse() in what is built: repeated keys survive in a Content, while a value
    // keeps one entry per key.
    Content result = reader.read_content();
    reader.finish();
    return result;
  } catch (ReadError& error) {
    reader.place(error);
    throw Error(error.text());
  }
}

}  // namespace zenip::json
