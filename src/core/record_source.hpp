#pragma once
// The two interfaces the record framework is written against:
//
//   Source  what a record reader pulls values from. Three live in src/core/record_*.cpp:
//           JSON text (errors carry line and column), an in-memory json::value, and
//           buffered json::Content. Another format (such as TOML) plugs in by
//           implementing this interface; the descriptors and the generic reader stay.
//   Sink    what a record writer pushes values into: compact text, indented text or a
//           json::value.
//
// Errors while reading are json::ReadError; a source decides where they stand.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json.hpp"
#include "core/json_reader.hpp"

namespace zenip::json::out {
class Cursor;
}

namespace zenip::record {

struct Enum;
struct Union;
class Tracker;

// A non-owning reference to a callable, for bodies run inside a container.
template <class Signature>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  FunctionRef(F&& f)  // NOLINT: implicit by design
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

enum class Shape : std::uint8_t { object, array };
enum class Accept : std::uint8_t { object = 1, array = 2, both = 3 };

// An internally tagged union's value split by its source: the variant's position
// and the remaining members (an object) or elements (an array) for the variant's reader.
struct Tagged {
  std::size_t index = 0;
  json::Content rest;
};

class Source {
 public:
  virtual ~Source() = default;

  // ---- scalars: any other kind of value fails with the invalid-type error and `expecting`
  virtual bool read_bool(std::string_view expecting) = 0;
  virtual json::Number read_number(std::string_view expecting) = 0;
  // The view lives until the next read.
  virtual std::string_view read_string(std::string_view expecting) = 0;
  // Consumes a null and returns true; otherwise leaves the value for the next read.
  virtual bool read_null() = 0;
  virtual json::value read_value() = 0;
  virtual json::Content read_content() = 0;
  virtual void skip() = 0;

  // ---- containers
  // Reads an object or array (as `accept` allows; else the invalid-type error with
  // `expecting`) and runs `body` inside it, which steps with next_key / next_element
  // and reads each member's value. After the body, an array with elements left over
  // fails as the source words it.
  virtual void read_container(Accept accept, std::string_view expecting, FunctionRef<void(Shape)> body) = 0;
  // The next member's key (its value is read next), or nothing at the end.
  virtual std::optional<std::string_view> next_key() = 0;
  // True when another element follows; it is read next.
  virtual bool next_element() = 0;
  // Elements or members left in the current container when the source knows; else 0.
  virtual std::size_t size_hint() const { return 0; }

  // ---- enumerations and unions, whose accepted forms differ by source
  // The position of the spelling read (a text, or a one-member object).
  virtual std::size_t read_enum(const Enum& e) = 0;
  virtual Tagged read_tagged(const Union& u) = 0;

  // A failure of the value just read (out of range, refused text): text sources
  // place it where that value ends.
  [[noreturn]] void fail_value(std::string message) {
    json::ReadError error(std::move(message));
    place_value(error);
    throw error;
  }
  virtual void place_value(json::ReadError&) {}

  // The key of the record field being read, for messages that name it.
  std::string_view field;
  // Set while a tracked reading runs (record_track.hpp); null for a plain one.
  Tracker* tracker = nullptr;
  // False when a key's view may not survive the reading of its value.
  bool keys_outlive_values = true;
  // Whether the variant of a flattened union whose tag comes before its other keys is
  // read straight from this source rather than gathered first (record_read.cpp).
  // Its failures are worded by the gathered reading: a source that allows it reads
  // again without it when a reading that went in place fails.
  bool may_read_in_place = false;
  bool went_in_place = false;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void u64(std::uint64_t n) = 0;
  virtual void i64(std::int64_t n) = 0;
  virtual void f64(double n) = 0;
  virtual void string(std::string_view s) = 0;
  // Text the writer made itself and knows needs no escape (valid UTF-8 without quotes,
  // backslashes or control characters): times, spellings of enumerations.
  virtual void plain_string(std::string_view s) { string(s); }
  virtual void begin_object() = 0;
  // The key of the next member; its value follows.
  virtual void key(std::string_view k) = 0;
  // A record field's key (plain text, no escapes), with `quoted` its `"key":` padded
  // as Struct::quoted_keys holds it.
  virtual void table_key(std::string_view k, const char* quoted) {
    (void)quoted;
    key(k);
  }
  // A record field whose value is text: its key as table_key takes it, then the text.
  virtual void member_string(std::string_view k, const char* quoted, std::string_view s) {
    table_key(k, quoted);
    string(s);
  }
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void value(const json::value& v) = 0;
  // Where the next value's compact text goes when this sink writes compact text, its
  // separator already written; none for other sinks.
  virtual json::out::Cursor* compact_value() { return nullptr; }
};

}  // namespace zenip::record
