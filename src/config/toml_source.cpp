/*
 * Feeds a parsed TOML tree to a record codec, which pulls values through the `record::Source`
 * interface. `next_key` and `next_element` choose the value to come, and each read method then
 * takes it and checks its kind. Open containers sit on a stack of frames. A failure is thrown as
 * an exception and the frames are left as they stood, so `read_with` can work out the key path and
 * the byte range afterwards and return them as an error.
 */
#include "config/toml_source.hpp"

#include <fmt/format.h>
#include <memory>

#include "core/error.hpp"

namespace zenip::toml {

namespace {

using record::Accept;
using record::Shape;

// Integers from 0 up are stored as unsigned and only negative ones as signed: 5 goes through
// `of_u64`, -5 through `of_i64`. Values other than numbers must be ruled out by the caller.
json::Number number_of(const Value& v) {
  if (v.kind() == Kind::floating) return json::Number::of_f64(v.as_float());
  std::int64_t n = v.as_integer();
  return n < 0 ? json::Number::of_i64(n) : json::Number::of_u64(static_cast<std::uint64_t>(n));
}

// How an error names a value it found: a table or a date-time is a map.
std::string describe(const Value& v) {
  switch (v.kind()) {
    case Kind::string: return json::describe_string(v.as_string());
    case Kind::integer:
    case Kind::floating: return json::describe(number_of(v));
    case Kind::boolean: return json::describe_bool(v.as_boolean());
    case Kind::array: return "sequence";
    case Kind::date_time:
    case Kind::table: return "map";
  }
  return "map";
}

// Copies the value and everything below it. Byte ranges are lost, and a date-time becomes a plain
// string of its written form.
json::value to_json(const Value& v) {
  switch (v.kind()) {
    case Kind::string:
    case Kind::date_time: return json::value(v.as_string());
    case Kind::integer: return json::value(v.as_integer());
    case Kind::floating: return json::value(v.as_float());
    case Kind::boolean: return json::value(v.as_boolean());
    case Kind::array: {
      json::array out;
      for (const auto& element : v.as_array()) out.push_back(to_json(element));
      return out;
    }
    case Kind::table: {
      json::object out;
      for (const auto& entry : v.as_table()) out[entry.key] = to_json(entry.value);
      return out;
    }
  }
  return nullptr;
}

bool is_empty_container(const Value& v) {
  return (v.kind() == Kind::table && v.as_table().empty()) || (v.kind() == Kind::array && v.as_array().empty());
}

// Where a type or value error quotes what it found: between the backquotes or double
// quotes that follow "invalid type: " or "invalid value: ".
std::optional<Range> quoted_in(std::string_view message) {
  // In `invalid type: string "ab", expected a boolean` the opening quote is at 21 and ", expected
  // " at 25, giving the range 22 to 24. The search for the tail runs from the end, so a quoted
  // value containing ", expected " is not cut short. Messages that quote nothing, such as one
  // about a map, give nullopt.
  if (!message.starts_with("invalid type: ") && !message.starts_with("invalid value: ")) return std::nullopt;
  std::size_t open = message.find_first_of("`\"");
  std::size_t tail = message.rfind(", expected ");
  if (open == std::string_view::npos || tail == std::string_view::npos || tail < open + 2) return std::nullopt;
  if (message[tail - 1] != message[open]) return std::nullopt;
  return Range{open + 1, tail - 1};
}

// Holds pointers into the tree and hands out views of its strings, so the tree must outlive the
// source and whatever still uses those views.
class TomlSource final : public record::Source {
 public:
  explicit TomlSource(const Value& root) : next_(&root) {}

  bool read_bool(std::string_view expecting) override {
    const Value& v = take();
    // `refuse` does not return, so the accessor below is reached only with the right kind. The
    // other scalar reads rely on the same.
    if (v.kind() != Kind::boolean) refuse(v, expecting);
    return v.as_boolean();
  }

  json::Number read_number(std::string_view expecting) override {
    const Value& v = take();
    if (v.kind() != Kind::integer && v.kind() != Kind::floating) refuse(v, expecting);
    return number_of(v);
  }

  std::string_view read_string(std::string_view expecting) override {
    const Value& v = take();
    if (v.kind() != Kind::string) refuse(v, expecting);
    return v.as_string();
  }

  // TOML has no null.
  bool read_null() override { return false; }
  json::value read_value() override { return to_json(take()); }
  json::Content read_content() override { return json::to_content(to_json(take())); }
  // The value is still taken, so that the position used for errors moves on as for any other read.
  void skip() override { take(); }

  void read_container(Accept accept, std::string_view expecting,
                      record::FunctionRef<void(Shape)> body) override {
    const Value& v = take();
    // `Accept` is used as a set of bits, and `both` is expected to contain the object and the
    // array bit.
    bool objects = static_cast<int>(accept) & static_cast<int>(Accept::object);
    bool arrays = static_cast<int>(accept) & static_cast<int>(Accept::array);
    Frame frame;
    frame.node = &v;
    Shape shape = Shape::object;
    if (v.kind() == Kind::table && objects) {
      shape = Shape::object;
    } else if (v.kind() == Kind::array && arrays) {
      shape = Shape::array;
    } else if (v.kind() == Kind::date_time && accept == Accept::both) {
      // A record sees a date-time as a table with a key of the reader's own.
      Value::Table entries;
      entries.push_back(Entry{std::string(date_time_key), v.range(), Value::string(v.as_string(), v.range())});
      // The made-up table lives on the heap because `frames_` may move its frames as it grows, and
      // `node` has to stay valid. Its entries carry the date-time's own range, so errors still
      // point at the text.
      frame.synthetic = std::make_unique<Value>(Value::table(std::move(entries), v.range()));
      frame.node = frame.synthetic.get();
    } else if (v.kind() == Kind::date_time && objects) {
      fail_at(v, json::invalid_type(fmt::format("date-time `{}`", v.as_string()), expecting));
    } else {
      refuse(v, expecting);
    }
    // The frame must be on the stack before `body` runs, since `next_key` and `next_element` work
    // on the last frame.
    frames_.push_back(std::move(frame));
    body(shape);
    // Elements after the last one read are left alone. On a failure the frames stay,
    // for the error to find its key path and range.
    frames_.pop_back();
  }

  std::optional<std::string_view> next_key() override {
    Frame& f = frames_.back();
    const auto& entries = f.node->as_table();
    // Until the value is taken, a failure concerns the key itself, such as an unknown one, and is
    // placed at the key.
    f.value_started = false;
    if (f.index >= entries.size()) {
      // Past the last entry no key is current, so an error about a missing key does not name the
      // last one read.
      f.entry = nullptr;
      f.ended = true;
      return std::nullopt;
    }
    f.entry = &entries[f.index++];
    next_ = &f.entry->value;
    return f.entry->key;
  }

  // Sets no `entry`, so array elements add nothing to the key path of an error.
  bool next_element() override {
    Frame& f = frames_.back();
    const auto& elements = f.node->as_array();
    f.value_started = false;
    if (f.index >= elements.size()) {
      f.ended = true;
      return false;
    }
    next_ = &elements[f.index++];
    return true;
  }

  std::size_t size_hint() const override {
    if (frames_.empty()) return 0;
    const Frame& f = frames_.back();
    std::size_t size = f.node->kind() == Kind::array ? f.node->as_array().size() : f.node->as_table().size();
    // What is left, not the total: after two of five elements it gives 3.
    return size - f.index;
  }

  // Accepts the bare name, or a table whose single key is the name and whose value is an empty
  // table or array: "x" and { x = {} } choose the same entry.
  std::size_t read_enum(const record::Enum& e) override {
    const Value& v = take();
    if (v.kind() == Kind::string) return spelling(e, v.as_string(), v.range());
    if (v.kind() != Kind::table) refuse(v, fmt::format("enum {} (a string or a table)", e.name));
    const auto& entries = v.as_table();
    if (entries.size() != 1) {
      fail_at(v, json::invalid_length(entries.size(), fmt::format("enum {} with 1 key", e.name)));
    }
    std::size_t index = spelling(e, entries[0].key, entries[0].key_range);
    if (!is_empty_container(entries[0].value)) refuse(entries[0].value, "an empty table or array");
    return index;
  }

  // The tag may stand anywhere in a table, but must be the first element of an array. Everything
  // else is copied into `rest`, in order and without byte ranges.
  record::Tagged read_tagged(const record::Union& u) override {
    const Value& v = take();
    record::Tagged parts;
    if (v.kind() == Kind::table) {
      parts.rest = json::Content::of_object();
      const Entry* tag = nullptr;
      for (const auto& entry : v.as_table()) {
        if (entry.key == u.tag) {
          tag = &entry;
        } else {
          parts.rest.keys.push_back(entry.key);
          parts.rest.items.push_back(json::to_content(to_json(entry.value)));
        }
      }
      if (!tag) fail_at(v, record::missing_field(u.tag));
      parts.index = variant_of(u, tag->value);
    } else if (v.kind() == Kind::array && !v.as_array().empty()) {
      parts.index = variant_of(u, v.as_array().front());
      parts.rest = json::Content::of_array();
      for (std::size_t i = 1; i < v.as_array().size(); ++i) {
        parts.rest.items.push_back(json::to_content(to_json(v.as_array()[i])));
      }
    } else if (v.kind() == Kind::array) {
      fail_at(v, record::missing_field(u.tag));
    } else {
      refuse(v, u.expecting);
    }
    return parts;
  }

  // Pins the error to the value last taken; `error` prefers this range to the one it would work
  // out itself.
  void place_value(json::ReadError&) override {
    if (last_) failed_ = last_->range();
  }

  // The error of a failed read: the key path down to the failing key and the range of
  // the key or value at fault, from where reading stood when it failed.
  ReadError error(std::string message) const {
    ReadError out;
    // Must come before the message is moved from on the next line.
    out.quoted = quoted_in(message);
    out.message = std::move(message);
    for (const Frame& f : frames_) {
      // A key joins the path only once its value was begun. For an unknown key `b` inside `a`, the
      // path is just `a`, while the range points at `b`.
      if (f.entry && f.value_started) out.key_path.push_back(f.entry->key);
    }
    out.range = failed_ ? failed_ : where_reading_stopped();
    return out;
  }

 private:
  struct Frame {
    const Value* node = nullptr;
    std::unique_ptr<Value> synthetic;
    std::size_t index = 0;
    const Entry* entry = nullptr;  // the current key of a table
    bool value_started = false;    // its value (or the current element) is being read
    bool ended = false;
  };

  // Every read goes through here: it marks the current key's value as begun and remembers the
  // value for placing errors. It does not advance, so the next value has to be chosen by
  // `next_key` or `next_element`.
  const Value& take() {
    if (!frames_.empty()) frames_.back().value_started = true;
    last_ = next_;
    return *next_;
  }

  // A failure raised by the reader: an unknown key stands at the key, a missing key or
  // a short array at its table or array, anything else at the value last taken.
  std::optional<Range> where_reading_stopped() const {
    // With no frame open the failure concerns the root value, if it was taken at all.
    if (frames_.empty()) return last_ ? std::optional(last_->range()) : std::nullopt;
    const Frame& f = frames_.back();
    if (f.entry && !f.value_started) return f.entry->key_range;
    if (f.ended) return f.node->range();
    return last_ ? last_->range() : f.node->range();
  }

  [[noreturn]] void fail_at(const Value& v, std::string message) {
    failed_ = v.range();
    throw json::ReadError(std::move(message));
  }

  [[noreturn]] void refuse(const Value& v, std::string_view expecting) {
    fail_at(v, json::invalid_type(describe(v), expecting));
  }

  // The range is passed separately because the name may be a table key, which has no `Value` of
  // its own.
  std::size_t spelling(const record::Enum& e, std::string_view text, Range range) {
    auto index = e.find(text);
    if (!index) {
      failed_ = range;
      throw json::ReadError(e.unknown(text));
    }
    return *index;
  }

  std::size_t variant_of(const record::Union& u, const Value& tag) {
    if (tag.kind() != Kind::string) refuse(tag, "variant identifier");
    auto index = u.find(tag.as_string());
    if (!index) fail_at(tag, u.unknown(tag.as_string()));
    return *index;
  }

  const Value* next_;
  const Value* last_ = nullptr;
  std::vector<Frame> frames_;
  std::optional<Range> failed_;
};

}  // namespace

std::optional<ReadError> read_with(const Value& value, const record::Codec& codec, void* out) {
  // Declared outside the try block: the handlers need its frames after the exception has left the
  // codec.
  TomlSource source(value);
  try {
    codec.read(source, out);
    return std::nullopt;
  } catch (const json::ReadError& failure) {
    return source.error(failure.message);
  } catch (const Error& failure) {
    // Exceptions of other types pass through to the caller. The returned error has no text
    // attached yet, and its message may still quote a secret until `finish_error` has run.
    return source.error(failure.message());
  }
}

}  // namespace zenip::toml
