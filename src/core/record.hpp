#pragma once
// The record framework: every record zenip keeps or exchanges is described once by a
// table, and one generic reader and writer do the rest.
//
// ---- Declaring a record -------------------------------------------------------------
//
//   // progress.hpp
//   struct ProgressLine {
//     std::uint32_t n = 0;
//     std::string text;
//     std::optional<std::string> tone;
//     bool operator==(const ProgressLine&) const = default;
//   };
//   const record::Struct& describe(record::Tag<ProgressLine>);   // found by ADL
//
//   // progress.cpp
//   using namespace zenip::record;
//   const Struct& describe(Tag<ProgressLine>) {
//     static const Struct s = structure("ProgressLine", {
//         field<&ProgressLine::n>("n"),
//         field<&ProgressLine::text>("text"),
//         field<&ProgressLine::tone>("tone", omit_absent),
//     });
//     return s;
//   }
//
// Fields stand in declared order (the written order and the array form's order).
// Presence comes from the member's type, or an option:
//   plain member          required: missing fails "missing field `x`", null is refused
//   std::optional<T>      absent or null reads as none (also missing from the array form)
//   Boxed<T>              the same, the value held on the heap (core/boxed.hpp)
//   Lenient<T>            the same, but a value that does not read as T reads as none,
//                         logged (core/lenient.hpp): the pages' own state kept in a file
//   Held<T>               exactly as a T member, the value held on the heap (core/held.hpp)
//   Shared<T>             the same, the value shared between copies (core/shared.hpp)
//   defaulted             absent takes the member's initializer; null is refused
//   json::value member    any JSON kept whole; absent reads as null
//   flatten               a record or tagged union whose keys stand in this object
//                         (the record then reads the object form only)
// Written: always (the default), omit_absent, omit_empty, omit_false, omit_zero,
// null_absent, or omit_if<&predicate>() with `bool predicate(const Record&)`.
// More options: alias("old_name"), usize (a u64 count named "usize" in errors),
// path_string (a text member, or a list or map of them, that holds a file-system path:
// read as a std::filesystem::path member is, its errors naming "path string"),
// array_required (an optional the array form may not leave out), absent_empty (an
// absent key reads as the type's empty value, false, 0 or none, rather than the
// member's initializer: for a record whose fresh value differs from what a file
// without the key means). A whole record may
// refuse unknown keys: structure("Name", {...}, {.refuse_unknown = true}).
// Defaults are the members' own initializers. A std::pair member is the array of its
// two values.
//
// ---- Enumerations stored as text -----------------------------------------------------
//
//   enum class RunState { waiting, running, passed };        // values 0..N-1 in order
//   const record::Enum& describe(record::Tag<RunState>);
//   const Enum& describe(Tag<RunState>) {
//     static const Enum e = enumeration<RunState>("RunState", {"waiting", "running", "passed"});
//     return e;
//   }
//   record::spelling(RunState::running) == "running"
//
// ---- Unions ----------------------------------------------------------------------------
//
//   using Anchor = std::variant<AnchorNode, AnchorEdge>;     // each alternative a record
//   const record::Union& describe(record::Tag<Anchor>);     // declared beside the variant
//   const Union& describe(Tag<Anchor>) {                     // internally tagged by "type"
//     static const Union u = tagged<Anchor>("Anchor", "type", {"node", "edge"});
//     return u;
//   }
//   using Value = std::variant<bool, double, std::string>;  // untagged: first form that reads
//   static const Union u = untagged<Value>("PropertyValue");
// `describe` is found by argument-dependent lookup: declare it in the namespace of the
// type (of one of a variant's alternatives), or, for a variant of outside types only
// (bool, std::string, ...), in namespace zenip::record.
// Variant records name themselves with variant_structure("Anchor::Node", {...}) (their
// errors say "struct variant Anchor::Node"); a variant without fields is an empty struct
// described with unit_variant("Ask::Expired").
//
// ---- Reading and writing -----------------------------------------------------------------
//
//   auto run = record::from_text<ProgressRun>(text);     // errors end " at line L column C"
//   auto run = record::from_value<ProgressRun>(params);  // no position
//   auto run = record::from_content<ProgressRun>(content);
//   record::write_pretty(out, run);  record::write_compact(out, run);
//   json::value v = record::to_value(run);
//   record::flatten_into(object, run);                   // keys appended to an object
// Every failure is a zenip::Error with the exact text the record rules give.
// Floats: never store a non-finite number (it would be written as null and the record
// could not be read back); check computed values with record::check_finite.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/boxed.hpp"
#include "core/held.hpp"
#include "core/lenient.hpp"
#include "core/shared.hpp"
#include "core/json.hpp"
#include "core/record_source.hpp"
#include "core/time.hpp"

namespace zenip::record {

template <class T>
struct Tag {};

struct Struct;
struct Enum;
struct Union;

// How values of one C++ type are read and written; one per type (codec_of<T>()).
struct Codec {
  void (*read)(Source&, void* out) = nullptr;
  void (*write)(Sink&, const void* in) = nullptr;
  // Absent, empty, false or zero: what the omitting write rules test.
  bool (*empty)(const void* in) = nullptr;
  // Records and tagged unions: the keys without the enclosing braces.
  void (*write_members)(Sink&, const void* in) = nullptr;
  // Tagged unions: their descriptor, so that a flattened one reads the members its
  // record gathered for it without copying them again.
  const Union* (*tagged_union)() = nullptr;
  // Records: their descriptor, so that the variant of a flattened union can be read
  // in place from the keys of the record around it.
  const Struct* (*record)() = nullptr;
  // Texts and times, present or optional, are most of what stored records hold: the
  // record writer handles them in line instead of calling through the codec.
  enum class Shape : std::uint8_t { other, string, optional_string, timestamp, optional_timestamp };
  Shape shape = Shape::other;
  // What the value is, for the descriptions made from the records themselves (the
  // pages' types): `inner` is an optional's, a held value's, a list's or a map's
  // element (a pair's first, `second` its second); enumerations name their Enum, records
  // and unions their descriptors above. A codec made by hand is `custom`.
  enum class Kind : std::uint8_t {
    custom, boolean, integer, number, string, any, optional, held, list, pair, map, enumeration, record, variant
  };
  Kind kind = Kind::custom;
  const Codec* (*inner)() = nullptr;
  const Codec* (*second)() = nullptr;
  const Enum* (*enumeration)() = nullptr;
};

enum class Presence : std::uint8_t { required, optional, defaulted, any, flatten };
enum class Written : std::uint8_t { always, omitted, null_when_absent, when };

struct Field {
  std::string_view key;
  std::array<std::string_view, 2> aliases{};
  const Codec* codec = nullptr;
  std::size_t offset = 0;  // where the member lies in its record
  Presence presence = Presence::required;
  Written written = Written::always;
  bool (*omit)(const void* record) = nullptr;  // Written::when
  bool array_default = false;                  // may be missing at the end of the array form
  void (*absent)(void* member) = nullptr;      // absent_empty: what an absent key leaves
  std::uint32_t quoted_at = 0;                 // where Struct::quoted_keys holds `"key":`

  void* member(void* record) const { return static_cast<char*>(record) + offset; }
  const void* member(const void* record) const { return static_cast<const char*>(record) + offset; }
};

enum class Form : std::uint8_t { record, variant, unit_variant };

struct StructOptions {
  bool refuse_unknown = false;
  // A record written very many times may write its own compact text: exactly what the
  // generic writer writes for it (a test compares the two), without a call per member.
  // Indented text and values still take the generic writer.
  void (*write_compact)(json::out::Cursor& out, const void* record) = nullptr;
};

struct Struct {
  std::string name;             // "ProgressRun", "EventPayload::ProgressEnded"
  std::string expecting;        // "struct ProgressRun"
  std::string array_expecting;  // "struct ProgressRun with 20 elements"
  std::vector<Field> fields;
  bool refuse_unknown = false;
  bool object_only = false;  // a flattened part takes the keys this record does not know
  std::string key_list;      // the keys as an error lists them
  // Each field's key as the text writer puts it, `"key":`, padded with zero bytes to a
  // whole number of 16-byte blocks so that it can be copied a block at a time.
  std::string quoted_keys;
  void (*write_compact)(json::out::Cursor& out, const void* record) = nullptr;  // see StructOptions

  // The field a key names (aliases included), or -1.
  int find(std::string_view key) const;
};

struct Enum {
  std::string name;
  std::vector<std::string_view> spellings;  // declared order
  std::vector<std::pair<std::string_view, std::size_t>> aliases;
  std::string expected;  // the name list of the spellings

  std::optional<std::size_t> find(std::string_view text) const;
  // "unknown variant `x`, expected ..."
  std::string unknown(std::string_view text) const;
};

struct Union {
  std::string name;       // "Anchor"
  std::string expecting;  // "internally tagged enum Anchor"
  std::string_view tag;   // the tag key; empty for an untagged union
  std::vector<std::string_view> tags;
  std::string tag_list;
  std::vector<const Codec*> alternatives;
  void* (*emplace)(void* variant, std::size_t index) = nullptr;
  std::size_t (*index)(const void* variant) = nullptr;
  const void* (*get)(const void* variant) = nullptr;

  bool untagged() const { return tag.empty(); }
  std::optional<std::size_t> find(std::string_view text) const;
  std::string unknown(std::string_view text) const;
};

// ---- error texts

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string name_list(const std::vector<std::string_view>& names);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "{key} must be a finite number": refuses a NaN or infinity where a value enters.
void check_finite(double value, std::string_view key);

// ---- building descriptors

Struct structure(std::string_view name, std::initializer_list<Field> fields, StructOptions options = {});
// The same from a list put together first: records that share a run of keys build it once.
Struct structure(std::string_view name, const std::vector<Field>& fields, StructOptions options = {});
Struct variant_structure(std::string_view name, std::initializer_list<Field> fields, StructOptions options = {});
Struct unit_variant(std::string_view name);

inline constexpr Presence defaulted = Presence::defaulted;
inline constexpr Presence flatten = Presence::flatten;

struct Omit {
  Written written;
};
inline constexpr Omit omit_absent{Written::omitted};
inline constexpr Omit omit_empty{Written::omitted};
inline constexpr Omit omit_false{Written::omitted};
inline constexpr Omit omit_zero{Written::omitted};
inline constexpr Omit null_absent{Written::null_when_absent};

struct OmitIf {
  bool (*omit)(const void* record);
};
struct Alias {
  std::string_view name;
};
inline constexpr Alias alias(std::string_view name) { return {name}; }
struct UsizeOption {};
inline constexpr UsizeOption usize{};
struct PathOption {};
inline constexpr PathOption path_string{};
struct ArrayRequired {};
inline constexpr ArrayRequired array_required{};
struct AbsentEmpty {};
inline constexpr AbsentEmpty absent_empty{};

namespace detail {

template <class M>
struct member_traits;
template <class R, class T>
struct member_traits<T R::*> {
  using record = R;
  using type = T;
};

// Where a member lies in its record: every record of the type has it at the same place,
// and reaching it by offset costs no call. The Itanium C++ ABI (GCC's and Clang's)
// represents a pointer to a data member as exactly that offset, so no sample record is
// made (making one per field built and destroyed the whole record in every `describe`).
template <auto Member>
std::size_t member_offset() {
  static_assert(sizeof(Member) == sizeof(std::ptrdiff_t), "a data member pointer is its offset");
  return static_cast<std::size_t>(std::bit_cast<std::ptrdiff_t>(Member));
}

template <class F>
struct predicate_traits;
template <class R>
struct predicate_traits<bool (*)(const R&)> {
  using record = R;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_optional<Boxed<T>> : std::true_type {};  // read and written as an optional
template <class T>
struct is_optional<Lenient<T>> : std::true_type {};  // the same, read leniently
template <class T>
struct is_lenient : std::false_type {};
template <class T>
struct is_lenient<Lenient<T>> : std::true_type {};
template <class T>
struct is_held : std::false_type {};
template <class T>
struct is_held<Held<T>> : std::true_type {};
template <class T>
struct is_held<Shared<T>> : std::true_type {};
// The type whose rules a member follows: a Held<T> member follows T's.
template <class T>
struct unheld {
  using type = T;
};
template <class T>
struct unheld<Held<T>> {
  using type = T;
};
template <class T>
using unheld_t = typename unheld<T>::type;
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
// A list type of its own read and written as a vector (SharedList, core/shared_list.hpp).
template <class T>
concept record_list = requires { typename T::record_list; };
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_deque : std::false_type {};
template <class T, class A>
struct is_deque<std::deque<T, A>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class T, class C, class A>
struct is_string_map<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

template <class T>
using descriptor_t = std::remove_cvref_t<decltype(describe(Tag<T>{}))>;
template <class T>
concept described = requires { describe(Tag<T>{}); };

inline void apply(Field& f, Presence p) { f.presence = p; }
inline void apply(Field& f, Omit o) { f.written = o.written; }
inline void apply(Field& f, OmitIf o) {
  f.written = Written::when;
  f.omit = o.omit;
}
inline void apply(Field& f, Alias a) { f.aliases[f.aliases[0].empty() ? 0 : 1] = a.name; }
inline void apply(Field&, UsizeOption) {}
inline void apply(Field&, PathOption) {}
inline void apply(Field&, ArrayRequired) {}
inline void apply(Field&, AbsentEmpty) {}

// ---- the generic reader and writer (record_read.cpp, record_write.cpp)
void read_struct(Source& src, const Struct& s, void* out);
void read_union(Source& src, const Union& u, void* out);
void write_struct(Sink& sink, const Struct& s, const void* in);
void write_struct_members(Sink& sink, const Struct& s, const void* in);
void write_union(Sink& sink, const Union& u, const void* in);
void write_union_members(Sink& sink, const Union& u, const void* in);
void write_path(Sink& sink, const std::filesystem::path& path);
bool read_bool(Source& src);
std::uint64_t read_unsigned(Source& src, std::uint64_t max, std::string_view expecting);
std::int64_t read_signed(Source& src, std::int64_t min, std::int64_t max, std::string_view expecting);
double read_f64(Source& src);
void read_string(Source& src, std::string& out);
void read_path(Source& src, std::filesystem::path& out);
void read_path_text(Source& src, std::string& out);
void read_timestamp(Source& src, time::Timestamp& out);
void write_timestamp(Sink& sink, time::Timestamp t);
// A list: `reserve` gets the count of elements when the source knows it.
void read_list(Source& src, FunctionRef<void(std::size_t)> reserve, FunctionRef<void()> read_one);
void read_map(Source& src, FunctionRef<void(std::string_view)> read_one);
// A Lenient<T>: the value read as `codec` into what `emplace` makes, else `reset`
// and the failure logged.
void read_leniently(Source& src, const Codec& codec, void* out, void* (*emplace)(void*), void (*reset)(void*));
// A pair: an array of exactly its two values.
void read_pair(Source& src, FunctionRef<void()> read_first, FunctionRef<void()> read_second);

// Entry points over the three sources (record_text.cpp, record_tree.cpp).
// `reset` makes the value at `out` a fresh one, for a reading started again from the
// top: only the outermost type needs one, so it comes from from_text rather than from
// every codec (each would make its type's constructor and assignment in every unit).
void read_text(std::string_view text, const Codec& codec, void* out, void (*reset)(void* out));
void read_value(const json::value& v, const Codec& codec, void* out);
void read_content(const json::Content& c, const Codec& codec, void* out);
// Inside a reader: reads `c` and lets failures through as they are.
void read_from_content(const json::Content& c, const Codec& codec, void* out);
// The same for a tagged union read from an object the caller no longer needs: the
// members other than the tag are moved to the variant's reader, not copied.
void read_tagged_from_content(json::Content&& c, const Union& u, void* out);
void write_text(std::string& out, bool pretty, const Codec& codec, const void* in);
json::value write_value(const Codec& codec, const void* in);
void write_members_into(json::object& out, const Codec& codec, const void* in);

// How a member's values read beyond their C++ type: an integer counted as "usize", a
// text that names a path. The flavor reaches through optionals, lists and maps to the
// values they hold.
enum class Flavor : std::uint8_t { plain, usize, path };

template <class T, Flavor F>
Codec make_codec();

}  // namespace detail

template <class T, detail::Flavor F = detail::Flavor::plain>
const Codec& codec_of() {
  static const Codec codec = detail::make_codec<T, F>();
  return codec;
}

// A described type's codec made once, in the unit that defines its `describe`, rather
// than in every unit that reads or writes it (making one instantiates its reading and
// writing code). At global scope: the header that declares `describe` names the type
// with ZENIP_CODEC_MADE_ELSEWHERE(T); the unit that defines it, ZENIP_CODEC_MADE_HERE(T).
#define ZENIP_CODEC_MADE_ELSEWHERE(...)                        \
  extern template const ::zenip::record::Codec&                \
  ::zenip::record::codec_of<__VA_ARGS__, ::zenip::record::detail::Flavor::plain>()
#define ZENIP_CODEC_MADE_HERE(...)                      \
  template const ::zenip::record::Codec&                \
  ::zenip::record::codec_of<__VA_ARGS__, ::zenip::record::detail::Flavor::plain>()


// A large record's making, copying, moving and destruction made once, in the unit that
// describes it, rather than in every unit that copies one (a record of many texts and
// lists costs kilobytes of code each time). Inside the record: ZENIP_RECORD_MEMBERS(T);
// in its .cpp, in its namespace: ZENIP_RECORD_MEMBERS_MADE_HERE(T). The record is then
// no aggregate: it is built empty and filled, never with braces around its values.
// Moves stay noexcept, so that the lists that hold records move them when they grow.
#define ZENIP_RECORD_MEMBERS(T)      \
  T();                               \
  T(const T&);                       \
  T(T&&) noexcept;                   \
  T& operator=(const T&);            \
  T& operator=(T&&) noexcept;        \
  ~T()
#define ZENIP_RECORD_MEMBERS_MADE_HERE(T)        \
  T::T() = default;                              \
  T::T(const T&) = default;                      \
  T::T(T&&) noexcept = default;                  \
  T& T::operator=(const T&) = default;           \
  T& T::operator=(T&&) noexcept = default;       \
  T::~T() = default
template <auto Member, class... Options>
Field field(std::string_view key, Options... options) {
  using T = typename detail::member_traits<decltype(Member)>::type;
  constexpr bool as_usize = (std::is_same_v<Options, UsizeOption> || ...);
  constexpr bool as_path = (std::is_same_v<Options, PathOption> || ...);
  constexpr bool strict_array = (std::is_same_v<Options, ArrayRequired> || ...);
  static_assert(!(as_usize && as_path), "a member is a count or a path, not both");
  constexpr detail::Flavor flavor =
      as_usize ? detail::Flavor::usize : as_path ? detail::Flavor::path : detail::Flavor::plain;
  Field f;
  f.key = key;
  f.offset = detail::member_offset<Member>();
  f.codec = &codec_of<T, flavor>();
  if constexpr (detail::is_optional<detail::unheld_t<T>>::value) {
    f.presence = Presence::optional;
  } else if constexpr (std::is_same_v<detail::unheld_t<T>, json::value>) {
    f.presence = Presence::any;
  }
  (detail::apply(f, options), ...);
  f.array_default = f.presence != Presence::required && !strict_array;
  if constexpr ((std::is_same_v<Options, AbsentEmpty> || ...)) {
    f.absent = [](void* member) { *static_cast<T*>(member) = T{}; };
  }
  return f;
}

template <auto Predicate>
OmitIf omit_if() {
  using R = typename detail::predicate_traits<decltype(Predicate)>::record;
  return {[](const void* record) { return Predicate(*static_cast<const R*>(record)); }};
}

template <class E>
Enum enumeration(std::string_view name, std::initializer_list<std::string_view> spellings,
                 std::initializer_list<std::pair<std::string_view, E>> aliases = {}) {
  Enum e;
  e.name = name;
  e.spellings.assign(spellings.begin(), spellings.end());
  for (const auto& [text, value] : aliases) e.aliases.emplace_back(text, static_cast<std::size_t>(value));
  e.expected = name_list(e.spellings);
  return e;
}

template <class E>
std::string_view spelling(E value) {
  return describe(Tag<E>{}).spellings.at(static_cast<std::size_t>(value));
}

template <class E>
std::optional<E> from_spelling(std::string_view text) {
  auto index = describe(Tag<E>{}).find(text);
  if (!index) return std::nullopt;
  return static_cast<E>(*index);
}

namespace detail {
template <class V, std::size_t... I>
void fill_union(Union& u, std::index_sequence<I...>) {
  u.alternatives = {&codec_of<std::variant_alternative_t<I, V>>()...};
  u.emplace = [](void* v, std::size_t index) -> void* {
    void* result = nullptr;
    ((index == I ? (result = &static_cast<V*>(v)->template emplace<I>(), 0) : 0), ...);
    return result;
  };
  u.index = [](const void* v) { return static_cast<const V*>(v)->index(); };
  u.get = [](const void* v) -> const void* {
    return std::visit([](const auto& alternative) -> const void* { return &alternative; }, *static_cast<const V*>(v));
  };
}
Union make_union(std::string_view name, std::string_view tag, std::initializer_list<std::string_view> tags);
}  // namespace detail

template <class V>
Union tagged(std::string_view name, std::string_view tag_key, std::initializer_list<std::string_view> tags) {
  Union u = detail::make_union(name, tag_key, tags);
  detail::fill_union<V>(u, std::make_index_sequence<std::variant_size_v<V>>{});
  return u;
}

template <class V>
Union untagged(std::string_view name) {
  Union u = detail::make_union(name, {}, {});
  detail::fill_union<V>(u, std::make_index_sequence<std::variant_size_v<V>>{});
  return u;
}

// ---- codecs for each kind of type

namespace detail {

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
  if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
  if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
  return "integer";
}

template <class T, Flavor F>
Codec make_codec() {
  Codec c;
  c.empty = [](const void*) { return false; };
  if constexpr (std::is_same_v<T, bool>) {
    c.read = [](Source& s, void* out) { *static_cast<bool*>(out) = read_bool(s); };
    c.write = [](Sink& k, const void* in) { k.boolean(*static_cast<const bool*>(in)); };
    c.empty = [](const void* in) { return !*static_cast<const bool*>(in); };
    c.kind = Codec::Kind::boolean;
  } else if constexpr (std::is_integral_v<T>) {
    c.read = [](Source& s, void* out) {
      constexpr std::string_view name = F == Flavor::usize ? std::string_view("usize") : integer_name<T>();
      if constexpr (std::is_unsigned_v<T>) {
        *static_cast<T*>(out) = static_cast<T>(read_unsigned(s, std::numeric_limits<T>::max(), name));
      } else {
        *static_cast<T*>(out) =
            static_cast<T>(read_signed(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), name));
      }
    };
    c.write = [](Sink& k, const void* in) {
      if constexpr (std::is_unsigned_v<T>) {
        k.u64(*static_cast<const T*>(in));
      } else {
        k.i64(*static_cast<const T*>(in));
      }
    };
    c.empty = [](const void* in) { return *static_cast<const T*>(in) == 0; };
    c.kind = Codec::Kind::integer;
  } else if constexpr (std::is_same_v<T, double>) {
    c.kind = Codec::Kind::number;
    c.read = [](Source& s, void* out) { *static_cast<double*>(out) = read_f64(s); };
    c.write = [](Sink& k, const void* in) { k.f64(*static_cast<const double*>(in)); };
    c.empty = [](const void* in) { return *static_cast<const double*>(in) == 0; };
  } else if constexpr (std::is_same_v<T, std::string>) {
    if constexpr (F == Flavor::path) {
      c.read = [](Source& s, void* out) { read_path_text(s, *static_cast<std::string*>(out)); };
    } else {
      c.read = [](Source& s, void* out) { read_string(s, *static_cast<std::string*>(out)); };
    }
    c.write = [](Sink& k, const void* in) { k.string(*static_cast<const std::string*>(in)); };
    c.empty = [](const void* in) { return static_cast<const std::string*>(in)->empty(); };
    c.shape = Codec::Shape::string;
    c.kind = Codec::Kind::string;
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    c.read = [](Source& s, void* out) { read_path(s, *static_cast<std::filesystem::path*>(out)); };
    c.write = [](Sink& k, const void* in) { write_path(k, *static_cast<const std::filesystem::path*>(in)); };
    c.empty = [](const void* in) { return static_cast<const std::filesystem::path*>(in)->empty(); };
    c.kind = Codec::Kind::string;
  } else if constexpr (std::is_same_v<T, time::Timestamp>) {
    c.read = [](Source& s, void* out) { read_timestamp(s, *static_cast<time::Timestamp*>(out)); };
    c.write = [](Sink& k, const void* in) { write_timestamp(k, *static_cast<const time::Timestamp*>(in)); };
    c.shape = Codec::Shape::timestamp;
    c.kind = Codec::Kind::string;
  } else if constexpr (std::is_same_v<T, json::value>) {
    c.read = [](Source& s, void* out) { *static_cast<json::value*>(out) = s.read_value(); };
    c.write = [](Sink& k, const void* in) { k.value(*static_cast<const json::value*>(in)); };
    c.empty = [](const void* in) { return static_cast<const json::value*>(in)->is_null(); };
    c.kind = Codec::Kind::any;
  } else if constexpr (is_optional<T>::value) {
    using U = typename T::value_type;
    if constexpr (is_lenient<T>::value) {
      c.read = [](Source& s, void* out) {
        read_leniently(
            s, codec_of<U, F>(), out, [](void* o) -> void* { return &static_cast<T*>(o)->emplace(); },
            [](void* o) { static_cast<T*>(o)->reset(); });
      };
    } else {
      c.read = [](Source& s, void* out) {
        auto& o = *static_cast<T*>(out);
        if (s.read_null()) {
          o.reset();
          return;
        }
        codec_of<U, F>().read(s, &o.emplace());
      };
    }
    c.write = [](Sink& k, const void* in) {
      const auto& o = *static_cast<const T*>(in);
      if (o) {
        codec_of<U, F>().write(k, &*o);
      } else {
        k.null();
      }
    };
    c.empty = [](const void* in) { return !static_cast<const T*>(in)->has_value(); };
    if constexpr (std::is_same_v<T, std::optional<std::string>>) c.shape = Codec::Shape::optional_string;
    if constexpr (std::is_same_v<T, std::optional<time::Timestamp>>) c.shape = Codec::Shape::optional_timestamp;
    c.kind = Codec::Kind::optional;
    c.inner = []() { return &codec_of<U, F>(); };
  } else if constexpr (is_held<T>::value) {
    // The held value's own codec; reading makes the value, writing an empty Held
    // writes the default value it stands for.
    using U = typename T::value_type;
    c.read = [](Source& s, void* out) { codec_of<U, F>().read(s, &**static_cast<T*>(out)); };
    c.write = [](Sink& k, const void* in) { codec_of<U, F>().write(k, &**static_cast<const T*>(in)); };
    c.empty = [](const void* in) { return codec_of<U, F>().empty(&**static_cast<const T*>(in)); };
    c.kind = Codec::Kind::held;
    c.inner = []() { return &codec_of<U, F>(); };
    if (codec_of<U, F>().write_members != nullptr) {
      c.write_members = [](Sink& k, const void* in) {
        codec_of<U, F>().write_members(k, &**static_cast<const T*>(in));
      };
    }
  } else if constexpr (is_vector<T>::value || is_deque<T>::value || record_list<T>) {
    using U = typename T::value_type;
    c.read = [](Source& s, void* out) {
      auto& list = *static_cast<T*>(out);
      list.clear();
      const Codec& element = codec_of<U, F>();
      // Room for at most 1 MiB of elements ahead of a count given; growth after that.
      read_list(
          s,
          [&](std::size_t count) {
            if constexpr (!is_deque<T>::value) list.reserve(std::min(count, (std::size_t{1} << 20) / sizeof(U)));
          },
          [&] { element.read(s, &list.emplace_back()); });
    };
    c.write = [](Sink& k, const void* in) {
      const Codec& element = codec_of<U, F>();
      k.begin_array();
      for (const auto& item : *static_cast<const T*>(in)) element.write(k, &item);
      k.end_array();
    };
    c.empty = [](const void* in) { return static_cast<const T*>(in)->empty(); };
    c.kind = Codec::Kind::list;
    c.inner = []() { return &codec_of<U, F>(); };
  } else if constexpr (is_pair<T>::value) {
    using A = typename T::first_type;
    using B = typename T::second_type;
    c.read = [](Source& s, void* out) {
      auto& pair = *static_cast<T*>(out);
      read_pair(
          s, [&] { codec_of<A, F>().read(s, &pair.first); }, [&] { codec_of<B, F>().read(s, &pair.second); });
    };
    c.write = [](Sink& k, const void* in) {
      const auto& pair = *static_cast<const T*>(in);
      k.begin_array();
      codec_of<A, F>().write(k, &pair.first);
      codec_of<B, F>().write(k, &pair.second);
      k.end_array();
    };
    c.kind = Codec::Kind::pair;
    c.inner = []() { return &codec_of<A, F>(); };
    c.second = []() { return &codec_of<B, F>(); };
  } else if constexpr (is_string_map<T>::value) {
    using U = typename T::mapped_type;
    c.read = [](Source& s, void* out) {
      auto& map = *static_cast<T*>(out);
      map.clear();
      read_map(s, [&](std::string_view key) {
        U item{};
        std::string name(key);  // the key's view ends with the value's read
        codec_of<U, F>().read(s, &item);
        map.insert_or_assign(std::move(name), std::move(item));
      });
    };
    c.write = [](Sink& k, const void* in) {
      k.begin_object();
      for (const auto& [key, item] : *static_cast<const T*>(in)) {  // ascending byte order
        k.key(key);
        codec_of<U, F>().write(k, &item);
      }
      k.end_object();
    };
    c.empty = [](const void* in) { return static_cast<const T*>(in)->empty(); };
    c.kind = Codec::Kind::map;
    c.inner = []() { return &codec_of<U, F>(); };
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(described<T>, "an enumeration needs `const record::Enum& describe(record::Tag<E>)`");
    c.read = [](Source& s, void* out) { *static_cast<T*>(out) = static_cast<T>(s.read_enum(describe(Tag<T>{}))); };
    c.write = [](Sink& k, const void* in) { k.plain_string(spelling(*static_cast<const T*>(in))); };
    c.kind = Codec::Kind::enumeration;
    c.enumeration = []() { return &describe(Tag<T>{}); };
  } else {
    static_assert(described<T>, "a record needs `const record::Struct& describe(record::Tag<T>)`");
    if constexpr (std::is_same_v<descriptor_t<T>, Struct>) {
      c.read = [](Source& s, void* out) { read_struct(s, describe(Tag<T>{}), out); };
      c.write = [](Sink& k, const void* in) { write_struct(k, describe(Tag<T>{}), in); };
      c.write_members = [](Sink& k, const void* in) { write_struct_members(k, describe(Tag<T>{}), in); };
      c.record = []() -> const Struct* { return &describe(Tag<T>{}); };
      c.kind = Codec::Kind::record;
    } else {
      static_assert(std::is_same_v<descriptor_t<T>, Union>);
      c.read = [](Source& s, void* out) { read_union(s, describe(Tag<T>{}), out); };
      c.write = [](Sink& k, const void* in) { write_union(k, describe(Tag<T>{}), in); };
      c.write_members = [](Sink& k, const void* in) { write_union_members(k, describe(Tag<T>{}), in); };
      c.tagged_union = []() -> const Union* { return &describe(Tag<T>{}); };
      c.kind = Codec::Kind::variant;
    }
  }
  return c;
}

}  // namespace detail

// ---- reading and writing whole values

template <class T>
T from_text(std::string_view text) {
  T out{};
  detail::read_text(text, codec_of<T>(), &out, [](void* fresh) { *static_cast<T*>(fresh) = T{}; });
  return out;
}

template <class T>
T from_value(const json::value& v) {
  T out{};
  detail::read_value(v, codec_of<T>(), &out);
  return out;
}

template <class T>
T from_content(const json::Content& c) {
  T out{};
  detail::read_content(c, codec_of<T>(), &out);
  return out;
}

// Appends the record; on failure `out` is left as it was.
template <class T>
void write_compact(std::string& out, const T& v) {
  detail::write_text(out, false, codec_of<T>(), &v);
}

template <class T>
void write_pretty(std::string& out, const T& v) {
  detail::write_text(out, true, codec_of<T>(), &v);
}

template <class T>
std::string to_compact(const T& v) {
  std::string out;
  write_compact(out, v);
  return out;
}

template <class T>
std::string to_pretty(const T& v) {
  std::string out;
  write_pretty(out, v);
  return out;
}

template <class T>
json::value to_value(const T& v) {
  return detail::write_value(codec_of<T>(), &v);
}

// The JSON that `value` gives a record's field, before anything is read: the member of
// that key (or one of its aliases) in the object form, the element at the field's place
// in the array form; none when it gives none (or the record reads no such field). For
// a decision that looks at one field whether or not the rest of the record reads.
const json::value* given_field(const Struct& s, const json::value& value, std::string_view key);
template <class T>
const json::value* given_field(const json::value& value, std::string_view key) {
  return given_field(describe(Tag<T>{}), value, key);
}

// A value in the debug notation that error messages show: a record as its name (the
// part after "::" for a variant) then `{ key: value, ... }` over every field of its
// table, an optional as `Some(value)` or `None`, a list as `[a, b]`, a text in
// double quotes with escapes (text::debug_quoted), an enumeration as its spelling
// with a capital first letter, a number as the JSON writer writes it (a missing one,
// NaN, as `NaN`). Read from the value as the record writer writes it.
std::string debug_text(const Codec& codec, const json::value& written);
template <class T>
std::string debug_text(const T& v) {
  return debug_text(codec_of<T>(), to_value(v));
}

// Appends a record's keys, in its order and with its omissions, to an object the
// caller built (a key it already holds keeps its place and takes the new value).
template <class T>
void flatten_into(json::object& out, const T& record) {
  detail::write_members_into(out, codec_of<T>(), &record);
}

}  // namespace zenip::record
