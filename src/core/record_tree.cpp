// Reading records from values held in memory: a json::value (request parameters,
// decoded answers; repeated keys already collapsed) and buffered json::Content (what a
// union's reader gathered first; repeated keys kept). Errors carry no position.
#include <fmt/format.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/record_track.hpp"

namespace zenip::record {
namespace {

using json::ReadError;
using Kind = json::Content::Kind;

// One of two sets of static functions with the same names; TreeSource and tag_index are written
// once against them. The accessors check no kinds, so callers look at kind() first.
struct ValueNodes {
  using Node = json::value;
  // Tags are texts only; a one-member enumeration object takes null only.
  static constexpr bool numeric_tags = false;
  static constexpr bool empty_map_is_unit = false;

  static Kind kind(const Node& n) {
    switch (n.kind()) {
      case boost::json::kind::null: return Kind::null;
      case boost::json::kind::bool_: return Kind::boolean;
      // The stored type does not decide the kind, the sign does: 5 held as int64 counts as u64, -5
      // as i64. number() splits the same way, so the two agree.
      case boost::json::kind::int64: return n.get_int64() < 0 ? Kind::i64 : Kind::u64;
      case boost::json::kind::uint64: return Kind::u64;
      case boost::json::kind::double_: return Kind::f64;
      case boost::json::kind::string: return Kind::string;
      case boost::json::kind::array: return Kind::array;
      case boost::json::kind::object: return Kind::object;
    }
    return Kind::null;
  }
  static bool boolean(const Node& n) { return n.get_bool(); }
  static json::Number number(const Node& n) {
    switch (n.kind()) {
      case boost::json::kind::int64:
        return n.get_int64() < 0 ? json::Number::of_i64(n.get_int64())
                                 : json::Number::of_u64(static_cast<std::uint64_t>(n.get_int64()));
      case boost::json::kind::uint64: return json::Number::of_u64(n.get_uint64());
      // Reached for doubles only, as long as the caller has checked that the kind is a number.
      default: return json::Number::of_f64(n.get_double());
    }
  }
  static std::string_view string(const Node& n) { return n.get_string(); }
  static std::size_t size(const Node& n) { return n.is_array() ? n.get_array().size() : n.get_object().size(); }
  static const Node& item(const Node& n, std::size_t i) {
    // Objects are walked by position in their stored order, so item(n, i) and key(n, i) speak of
    // the same member.
    return n.is_array() ? n.get_array()[i] : n.get_object().begin()[static_cast<std::ptrdiff_t>(i)].value();
  }
  static std::string_view key(const Node& n, std::size_t i) {
    return n.get_object().begin()[static_cast<std::ptrdiff_t>(i)].key();
  }
  static json::value to_value(const Node& n) { return n; }
  static json::Content to_content(const Node& n) { return json::to_content(n); }
  // The count of elements read is ignored here; the ContentNodes wording uses it.
  static std::string too_long(std::size_t length, std::size_t) {
    return json::invalid_length(length, "fewer elements in array");
  }
};

// The counterpart of ValueNodes for buffered content. Members lie in two parallel lists, keys and
// items, so entry i of one belongs to entry i of the other; an array uses items alone.
struct ContentNodes {
  using Node = json::Content;
  // A union's tag may also be the variant's position; `{}` counts as a unit value.
  static constexpr bool numeric_tags = true;
  static constexpr bool empty_map_is_unit = true;

  static Kind kind(const Node& n) { return n.kind; }
  static bool boolean(const Node& n) { return n.boolean; }
  static json::Number number(const Node& n) {
    if (n.kind == Kind::u64) return json::Number::of_u64(n.u64);
    if (n.kind == Kind::i64) return json::Number::of_i64(n.i64);
    return json::Number::of_f64(n.f64);
  }
  static std::string_view string(const Node& n) { return n.text; }
  static std::size_t size(const Node& n) { return n.items.size(); }
  static const Node& item(const Node& n, std::size_t i) { return n.items[i]; }
  static std::string_view key(const Node& n, std::size_t i) { return n.keys[i]; }
  static json::value to_value(const Node& n) { return json::to_value(n); }
  static json::Content to_content(const Node& n) { return n; }
  static std::string too_long(std::size_t length, std::size_t read) {
    // With 3 elements present and 1 read, the expected part says "1 element in sequence"; with 2
    // read, "2 elements in sequence".
    return json::invalid_length(length, fmt::format("{} element{} in sequence", read, read == 1 ? "" : "s"));
  }
};

// Names what was found, for the first half of a type error. Scalars are described with their
// value, containers only by their kind.
template <class N>
std::string describe_node(const typename N::Node& n) {
  switch (N::kind(n)) {
    case Kind::null: return "null";
    case Kind::boolean: return json::describe_bool(N::boolean(n));
    case Kind::u64:
    case Kind::i64:
    case Kind::f64: return json::describe(N::number(n));
    case Kind::string: return json::describe_string(N::string(n));
    case Kind::array: return "sequence";
    case Kind::object: return "map";
  }
  return "null";
}

// The variant a union's tag value names.
template <class N>
std::size_t tag_index(const Union& u, const typename N::Node& v) {
  // A text is looked up among the tag names. With numeric_tags a non-negative integer is taken as
  // a position as well; whatever else comes, including a negative number or a fraction, is a type
  // error.
  Kind k = N::kind(v);
  if (k == Kind::string) {
    std::string_view name = N::string(v);
    auto index = u.find(name);
    if (!index) throw ReadError(u.unknown(name));
    return *index;
  }
  if (N::numeric_tags && k == Kind::u64) {
    json::Number number = N::number(v);
    // With 3 tags, 2 picks the last one and 3 is refused as outside "0 <= i < 3". The comparison
    // comes before the cast, so a huge number cannot be cut down into range.
    if (number.u < u.tags.size()) return static_cast<std::size_t>(number.u);
    throw ReadError(json::invalid_value(json::describe(number), fmt::format("variant index 0 <= i < {}", u.tags.size())));
  }
  throw ReadError(json::invalid_type(describe_node<N>(v), "variant identifier"));
}

// Walks a finished tree as if it were a stream. next_ is the one value waiting to be read; frames_
// holds the open containers with the position reached in each. next_key and next_element set
// next_, and each reading method takes it. The tree is only pointed at, so it must outlive the
// source and stay unchanged meanwhile.
template <class N>
class TreeSource final : public Source {
 public:
  using Node = typename N::Node;

  explicit TreeSource(const Node& root) : next_(&root) {}

  bool read_bool(std::string_view expecting) override {
    const Node& n = take();
    if (N::kind(n) != Kind::boolean) refuse(n, expecting);
    return N::boolean(n);
  }

  json::Number read_number(std::string_view expecting) override {
    const Node& n = take();
    Kind k = N::kind(n);
    if (k != Kind::u64 && k != Kind::i64 && k != Kind::f64) refuse(n, expecting);
    return N::number(n);
  }

  std::string_view read_string(std::string_view expecting) override {
    const Node& n = take();
    if (N::kind(n) != Kind::string) refuse(n, expecting);
    // A view into the tree, not a copy.
    return N::string(n);
  }

  bool read_null() override {
    // Looks without taking: on false the value is still waiting, so the caller can go on to read
    // it as something else.
    if (N::kind(*next_) != Kind::null) return false;
    take();
    return true;
  }

  json::value read_value() override { return N::to_value(take()); }
  json::Content read_content() override { return N::to_content(take()); }
  void skip() override { take(); }

  // The body pulls the members through next_key or next_element while this container's frame is on
  // top. Nested containers push and pop their own frames in between, so the top frame is this one
  // again when the body returns.
  void read_container(Accept accept, std::string_view expecting, FunctionRef<void(Shape)> body) override {
    const Node& n = take();
    Kind k = N::kind(n);
    Shape shape;
    // accept is a set of bits, so a reader may allow both forms. refuse never returns, which is
    // why shape is set whenever the code below runs.
    if (k == Kind::object && (static_cast<int>(accept) & static_cast<int>(Accept::object))) {
      shape = Shape::object;
    } else if (k == Kind::array && (static_cast<int>(accept) & static_cast<int>(Accept::array))) {
      shape = Shape::array;
    } else {
      refuse(n, expecting);
    }
    frames_.push_back({&n, 0});
    body(shape);
    // The frame's index counts the elements handed out; it has to be read before the pop.
    std::size_t read = frames_.back().index;
    frames_.pop_back();
    // An array must be used up: a body that takes 2 of 3 elements fails here. An object is not
    // checked, so a body may stop before its last key.
    if (shape == Shape::array && read < N::size(n)) throw ReadError(N::too_long(N::size(n), read));
  }

  std::optional<std::string_view> next_key() override {
    Frame& f = frames_.back();
    if (f.index >= N::size(*f.node)) return std::nullopt;
    // The value is lined up before the index moves on. It may be left unread, since the next call
    // simply replaces it.
    next_ = &N::item(*f.node, f.index);
    return N::key(*f.node, f.index++);
  }

  bool next_element() override {
    Frame& f = frames_.back();
    if (f.index >= N::size(*f.node)) return false;
    next_ = &N::item(*f.node, f.index++);
    return true;
  }

  std::size_t size_hint() const override {
    if (frames_.empty()) return 0;
    const Frame& f = frames_.back();
    // What is left, not the whole size: after 2 of 5 elements this gives 3.
    return N::size(*f.node) - f.index;
  }

  std::size_t read_enum(const Enum& e) override {
    const Node& n = take();
    switch (N::kind(n)) {
      case Kind::string: return spelling_index(e, N::string(n));
      case Kind::object: {
        if (N::size(n) != 1) throw ReadError(json::invalid_value("map", "map with a single key"));
        // The key is resolved before its value is looked at, so an unknown spelling is reported
        // even when the value is wrong too.
        std::size_t index = spelling_index(e, N::key(n, 0));
        const Node& unit = N::item(n, 0);
        Kind k = N::kind(unit);
        // The variant carries no data: null is accepted, and in buffered content an empty object
        // as well.
        if (k == Kind::null || (N::empty_map_is_unit && k == Kind::object && N::size(unit) == 0)) return index;
        // Refusing inside a step places the failure under the variant's key instead of at the
        // enumeration. tracked_step passes the exception on, so the refusal after this block runs
        // only without a tracker.
        if (tracker) {
          detail::tracked_step(*this, PathStep::Kind::variant, N::key(n, 0), 0, [&] { refuse(unit, "unit"); });
        }
        refuse(unit, "unit");
      }
      default: refuse(n, "string or map");
    }
  }

  // Splits a union value into the variant's index and the remaining content, which the caller can
  // then read as that variant. The remainder is copied out of the tree, in its original order.
  Tagged read_tagged(const Union& u) override {
    const Node& n = take();
    Tagged parts;
    Kind k = N::kind(n);
    if (k == Kind::object) {
      parts.rest = json::Content::of_object();
      std::optional<std::size_t> index;
      for (std::size_t i = 0; i < N::size(n); ++i) {
        // The tag may stand anywhere among the members. It is resolved as soon as it is met, so an
        // unknown tag is reported before a repetition further on.
        if (N::key(n, i) == u.tag) {
          if (index) throw ReadError(duplicate_field(u.tag));
          index = tag(u, N::item(n, i));
        } else {
          parts.rest.keys.emplace_back(N::key(n, i));
          parts.rest.items.push_back(N::to_content(N::item(n, i)));
        }
      }
      if (!index) throw ReadError(missing_field(u.tag));
      parts.index = *index;
    } else if (k == Kind::array) {
      // In the array form the tag is the first element: a tag followed by two values leaves an
      // array of those two.
      if (N::size(n) == 0) throw ReadError(missing_field(u.tag));
      parts.index = tag(u, N::item(n, 0));
      parts.rest = json::Content::of_array();
      for (std::size_t i = 1; i < N::size(n); ++i) parts.rest.items.push_back(N::to_content(N::item(n, i)));
    } else {
      refuse(n, u.expecting);
    }
    return parts;
  }

 private:
  struct Frame {
    const Node* node;
    std::size_t index;
  };

  // Clearing next_ means a value can be taken only once; a second read needs next_key or
  // next_element first.
  const Node& take() {
    const Node* n = next_;
    next_ = nullptr;
    return *n;
  }

  [[noreturn]] static void refuse(const Node& n, std::string_view expecting) {
    throw ReadError(json::invalid_type(describe_node<N>(n), expecting));
  }

  static std::size_t spelling_index(const Enum& e, std::string_view name) {
    auto index = e.find(name);
    if (!index) throw ReadError(e.unknown(name));
    return *index;
  }

  static std::size_t tag(const Union& u, const Node& v) { return tag_index<N>(u, v); }

  const Node* next_;
  std::vector<Frame> frames_;
};

}  // namespace

namespace detail {

// For callers outside a reading: the ReadError becomes an Error with the same message.
void read_value(const json::value& v, const Codec& codec, void* out) {
  TreeSource<ValueNodes> source(v);
  try {
    codec.read(source, out);
  } catch (const ReadError& error) {
    throw Error(error.message);
  }
}

void read_value_tracked(const json::value& v, const Codec& codec, void* out, Tracker& tracker) {
  TreeSource<ValueNodes> source(v);
  source.tracker = &tracker;
  // ReadError is let through on purpose: run_tracked catches it and fills in the failure.
  codec.read(source, out);
}

// The outermost entry for content; readers already inside a reading use read_from_content, whose
// ReadError reaches the enclosing reader unchanged.
void read_content(const json::Content& c, const Codec& codec, void* out) {
  try {
    read_from_content(c, codec, out);
  } catch (const ReadError& error) {
    throw Error(error.message);
  }
}

void read_from_content(const json::Content& c, const Codec& codec, void* out) {
  // No tracker is set, so an enclosing tracked reading places a failure in here at the value it
  // read whole, not deeper.
  TreeSource<ContentNodes> source(c);
  codec.read(source, out);
}

// As read_union over a content object (`c` is one), with the same checks in the same order (a
// repeated tag, a tag naming no variant, then a missing tag); the other members are
// moved, not copied.
void read_tagged_from_content(json::Content&& c, const Union& u, void* out) {
  std::optional<std::size_t> index;
  std::size_t at = 0;
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    // The loop runs to the end even after the tag is found, so that a second one is noticed.
    if (c.keys[i] != u.tag) continue;
    if (index) throw ReadError(duplicate_field(u.tag));
    index = tag_index<ContentNodes>(u, c.items[i]);
    at = i;
  }
  if (!index) throw ReadError(missing_field(u.tag));
  // Key and item go together to keep the lists parallel. The tag's value was resolved in the loop,
  // so nothing needs it any more.
  c.keys.erase(c.keys.begin() + static_cast<std::ptrdiff_t>(at));
  c.items.erase(c.items.begin() + static_cast<std::ptrdiff_t>(at));
  // emplace makes the chosen alternative in out and returns its address for the codec to fill.
  read_from_content(c, *u.alternatives[*index], u.emplace(out, *index));
}

}  // namespace detail
}  // namespace zenip::record
