// Reading records straight from JSON text. Every error carries the position where
// reading stopped: a value's own failure where the value ends, a record's failure
// (missing, duplicate or unknown key, too short an array) after its closing bracket
// when that bracket is next, else where the record's reading stopped.
#include "core/error.hpp"
#include "core/record.hpp"
#include "core/record_track.hpp"

namespace zenip::record {
namespace {

using json::ReadError;
namespace msg = json::msg;

class TextSource final : public Source {
 public:
  explicit TextSource(json::TextReader& reader) : r_(reader) { keys_outlive_values = false; }

  bool read_bool(std::string_view expecting) override {
    int c = begin_value();
    if (c == 't' || c == 'f') {
      r_.eat();
      r_.ident(c == 't' ? "rue" : "alse");
      return c == 't';
    }
    refuse(c, expecting);
  }

  json::Number read_number(std::string_view expecting) override {
    int c = begin_value();
    if (c == '-') {
      r_.eat();
      return r_.number(false);
    }
    if (c >= '0' && c <= '9') return r_.number(true);
    refuse(c, expecting);
  }

  std::string_view read_string(std::string_view expecting) override {
    int c = begin_value();
    if (c != '"') refuse(c, expecting);
    r_.eat();
    return r_.string();
  }

  bool read_null() override {
    if (begin_value() != 'n') return false;
    r_.eat();
    r_.ident("ull");
    return true;
  }

  json::value read_value() override {
    begin_value();
    return r_.read_value();
  }

  json::Content read_content() override {
    begin_value();
    return r_.read_content();
  }

  void skip() override {
    begin_value();
    r_.skip_value();
  }

  void read_container(Accept accept, std::string_view expecting, FunctionRef<void(Shape)> body) override {
    int c = begin_value();
    Shape shape;
    if (c == '{' && (static_cast<int>(accept) & static_cast<int>(Accept::object))) {
      shape = Shape::object;
    } else if (c == '[' && (static_cast<int>(accept) & static_cast<int>(Accept::array))) {
      shape = Shape::array;
    } else {
      refuse(c, expecting);
    }
    r_.enter();
    r_.eat();
    bool outer_first = first_;
    first_ = true;
    inside(shape, [&] { body(shape); });
    first_ = outer_first;
    r_.leave();
    close(shape);
  }

  std::optional<std::string_view> next_key() override {
    auto key = r_.next_key(first_);
    pending_colon_ = key.has_value();
    return key;
  }

  bool next_element() override { return r_.next_element(first_); }

  std::size_t read_enum(const Enum& e) override {
    int c = begin_value();
    if (c == '"') {
      r_.eat();
      std::string_view text = r_.string();
      return identify(text, e.find(text), [&](std::string_view s) { return e.unknown(s); });
    }
    if (c != '{') r_.fail_at_peek(c < 0 ? msg::eof_value : msg::expected_value);
    // The one-member object: the spelling as its key, null as its value.
    r_.enter();
    r_.eat();
    // No key, or one that is no string, is no one-member object: text that is not
    // JSON at all in the second case.
    int k = r_.peek_ws();
    if (k != '"') r_.fail_at_peek(k < 0 ? msg::eof_value : k == '}' ? msg::expected_value : msg::key_must_be_string);
    r_.eat();
    std::string_view name = r_.string();
    std::size_t index = identify(name, e.find(name), [&](std::string_view s) { return e.unknown(s); });
    r_.colon();
    int v = r_.peek_ws();
    if (v != 'n' && tracker) {
      detail::tracked_step(*this, PathStep::Kind::variant, name, 0, [&] { refuse(v, "unit"); });
    }
    if (v != 'n') refuse(v, "unit");
    r_.eat();
    r_.ident("ull");
    r_.leave();
    int end = r_.peek_ws();
    if (end == '}') {
      r_.eat();
      return index;
    }
    r_.fail(end < 0 ? msg::eof_object : msg::expected_value);
  }

  Tagged read_tagged(const Union& u) override {
    int c = begin_value();
    if (c != '{' && c != '[') refuse(c, u.expecting);
    Shape shape = c == '{' ? Shape::object : Shape::array;
    r_.enter();
    r_.eat();
    Tagged parts;
    bool first = true;
    inside(shape, [&] {
      if (shape == Shape::object) {
        parts.rest = json::Content::of_object();
        std::optional<std::size_t> index;
        while (auto key = r_.next_key(first)) {
          if (*key == u.tag) {
            if (index) throw ReadError(duplicate_field(u.tag));
            r_.colon();
            index = tag(u);
          } else {
            parts.rest.keys.emplace_back(*key);
            r_.colon();
            parts.rest.items.push_back(r_.read_content());
          }
        }
        if (!index) throw ReadError(missing_field(u.tag));
        parts.index = *index;
      } else {
        if (!r_.next_element(first)) throw ReadError(missing_field(u.tag));
        parts.index = tag(u);
        parts.rest = json::Content::of_array();
        while (r_.next_element(first)) parts.rest.items.push_back(r_.read_content());
      }
    });
    r_.leave();
    close(shape);
    return parts;
  }

  void place_value(ReadError& error) override { r_.place(error); }

 private:
  // Before any value: the `:` after a key just read, then white space.
  int begin_value() {
    if (pending_colon_) {
      pending_colon_ = false;
      r_.colon();
    }
    int c = r_.peek_ws();
    if (c < 0) r_.fail_at_peek(msg::eof_value);
    return c;
  }

  // The invalid-type error for the value at hand, or the syntax error that stands in its place.
  [[noreturn]] void refuse(int c, std::string_view expecting) {
    if (c < 0) r_.fail_at_peek(msg::eof_value);
    r_.invalid_type(expecting);
  }

  // A variant name just read: its position, or the unknown-variant error where it ends.
  template <class Unknown>
  std::size_t identify(std::string_view name, std::optional<std::size_t> index, Unknown unknown) {
    if (!index) throw ReadError(unknown(name), r_.position());
    return *index;
  }

  std::size_t tag(const Union& u) {
    int c = r_.peek_ws();
    if (c != '"') refuse(c, "variant identifier");
    r_.eat();
    std::string_view name = r_.string();
    return identify(name, u.find(name), [&](std::string_view s) { return u.unknown(s); });
  }

  // Runs a container's body; an error without a position yet gets the one after the
  // closing bracket when it is next, else where reading stopped.
  template <class Body>
  void inside(Shape shape, Body&& body) {
    try {
      body();
    } catch (ReadError& error) {
      if (!error.positioned()) {
        try {
          close(shape);
        } catch (const ReadError&) {
          // what stands there instead is not this error's concern
        }
        r_.place(error);
      }
      throw;
    }
  }

  void close(Shape shape) {
    if (shape == Shape::object) {
      r_.end_object();
    } else {
      r_.end_array();
    }
  }

  json::TextReader& r_;
  bool first_ = true;
  bool pending_colon_ = false;
};

// One reading of `text` into `out`. False, instead of the failure, when a reading
// that may go in place did so and failed.
bool read_once(std::string_view text, const Codec& codec, void* out, bool may_read_in_place) {
  json::TextReader reader(text);
  TextSource source(reader);
  source.may_read_in_place = may_read_in_place;
  try {
    codec.read(source, out);
    reader.finish();
    return true;
  } catch (ReadError& error) {
    if (source.went_in_place) return false;
    reader.place(error);
    throw Error(error.text());
  } catch (const Error&) {
    if (source.went_in_place) return false;
    throw;
  }
}

}  // namespace

namespace detail {

void read_text(std::string_view text, const Codec& codec, void* out, void (*reset)(void* out)) {
  // The first reading takes flattened variants in place. When it fails after doing
  // so, the reading that gathers them decides what the failure is and where.
  if (read_once(text, codec, out, true)) return;
  reset(out);
  read_once(text, codec, out, false);
}

void read_text_tracked(std::string_view text, const Codec& codec, void* out, Tracker& tracker) {
  json::TextReader reader(text);
  TextSource source(reader);
  source.tracker = &tracker;
  try {
    codec.read(source, out);
    reader.finish();
  } catch (ReadError& error) {
    reader.place(error);
    throw;
  }
}

}  // namespace detail
}  // namespace zenip::record
