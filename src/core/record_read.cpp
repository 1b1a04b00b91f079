// The generic record reader: descriptors, error texts and the reading rules shared
// by every source.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <fmt/format.h>
#include <span>
#include <stdexcept>

#include "core/error.hpp"
#include "core/json_scan.hpp"
#include "core/log.hpp"
#include "core/record.hpp"
#include "core/record_track.hpp"

namespace zenip::record {
namespace {

using json::ReadError;

// Fields per record the object form can track; far above any record's size.
constexpr std::size_t max_fields = 128;

std::string element_count(std::size_t n) { return fmt::format("with {} element{}", n, n == 1 ? "" : "s"); }

Struct make_struct(std::string_view kind, std::string_view name, std::span<const Field> fields,
                   StructOptions options) {
  Struct s;
  s.name = name;
  s.expecting = fmt::format("{} {}", kind, name);
  s.fields.assign(fields.begin(), fields.end());
  if (s.fields.size() > max_fields) throw std::logic_error("record " + s.name + " has too many fields");
  s.array_expecting = fmt::format("{} {}", s.expecting, element_count(s.fields.size()));
  s.refuse_unknown = options.refuse_unknown;
  s.write_compact = options.write_compact;
  std::vector<std::string_view> keys;
  for (const Field& f : s.fields) {
    if (f.presence == Presence::flatten) {
      s.object_only = true;
      if (f.codec->write_members == nullptr) throw std::logic_error("only records and tagged unions flatten");
    } else {
      keys.push_back(f.key);
    }
  }
  s.key_list = name_list(keys);
  for (Field& f : s.fields) {
    if (json::scan::plain_prefix(f.key) != f.key.size()) throw std::logic_error("record key needs escapes: " + s.name);
    f.quoted_at = static_cast<std::uint32_t>(s.quoted_keys.size());
    s.quoted_keys += '"';
    s.quoted_keys += f.key;
    s.quoted_keys += "\":";
    s.quoted_keys.append(16 - s.quoted_keys.size() % 16, '\0');
  }
  return s;
}

std::string unknown_variant(std::string_view text, const std::string& expected) {
  if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", text);
  return fmt::format("unknown variant `{}`, expected {}", text, expected);
}

// One record's object form read key by key: each known key's value into its field,
// then the fields that did not appear. Files written by the record writer hold the
// keys in declared order, some left out: the fields after the last one found are
// tried first.
class MemberReading {
 public:
  MemberReading(const Struct& s, void* out) : s_(&s), out_(out) {}

  const Struct& record() const { return *s_; }
  bool seen(std::size_t i) const { return seen_[i]; }

  // The field `key` names (flattened parts aside), or -1.
  int find(std::string_view key) const {
    for (std::size_t j = next_; j < s_->fields.size(); ++j) {
      if (s_->fields[j].key == key && s_->fields[j].presence != Presence::flatten) return static_cast<int>(j);
    }
    return s_->find(key);
  }

  void read(Source& src, int index, std::string_view key) {
    const auto i = static_cast<std::size_t>(index);
    const Field& f = s_->fields[i];
    next_ = i + 1;
    if (seen_[i]) throw ReadError(duplicate_field(f.key));
    seen_[i] = true;
    src.field = f.key;
    if (src.tracker) [[unlikely]] {
      detail::tracked_step(src, PathStep::Kind::key, key, 0, [&] { f.codec->read(src, f.member(out_)); });
    } else {
      f.codec->read(src, f.member(out_));
    }
  }

  // A field that did not appear: the first missing required one fails.
  void settle(const Field& f) const {
    if (f.presence == Presence::required) throw ReadError(missing_field(f.key));
    if (f.absent != nullptr) f.absent(f.member(out_));
  }

  // Settles every field that did not appear, for a record with no flattened part.
  void settle_all() const {
    for (std::size_t i = 0; i < s_->fields.size(); ++i) {
      if (!seen_[i]) settle(s_->fields[i]);
    }
  }

 private:
  const Struct* s_;
  void* out_;
  std::bitset<max_fields> seen_;
  std::size_t next_ = 0;
};

[[noreturn]] void refuse_unknown_key(const Struct& s, std::string_view key) {
  if (s.key_list.empty()) throw ReadError(fmt::format("unknown field `{}`, there are no fields", key));
  throw ReadError(fmt::format("unknown field `{}`, expected {}", key, s.key_list));
}

// A record's one flattened part when it is a tagged union whose tag `key` is, else null.
const Field* flattened_union_tagged_by(const Struct& s, std::string_view key) {
  const Field* found = nullptr;
  for (const Field& f : s.fields) {
    if (f.presence != Presence::flatten) continue;
    if (found != nullptr) return nullptr;
    found = &f;
  }
  if (found == nullptr || found->codec->tagged_union == nullptr) return nullptr;
  const Union& u = *found->codec->tagged_union();
  return !u.untagged() && u.tag == key ? found : nullptr;
}

// The variant a flattened union's tag names, made in the record and ready to read in
// place; nothing when the tag is no known name or the variant must be gathered (it
// is no record, or it has flattened parts of its own).
std::optional<MemberReading> variant_in_place(const Union& u, const json::Content& tag, void* member) {
  if (tag.kind != json::Content::Kind::string) return std::nullopt;
  std::optional<std::size_t> index = u.find(tag.text);
  if (!index) return std::nullopt;
  const Codec& alternative = *u.alternatives[*index];
  const Struct* variant = alternative.record != nullptr ? alternative.record() : nullptr;
  if (variant == nullptr || variant->object_only) return std::nullopt;
  return MemberReading(*variant, u.emplace(member, *index));
}

// A key of a record whose flattened variant is read in place, that the record does
// not know: the variant's. What the variant does not know either is read as the
// gathered reading reads it, and left.
void read_variant_key(Source& src, MemberReading& variant, std::string_view tag, std::string_view key) {
  if (key == tag) throw ReadError(duplicate_field(tag));
  if (int i = variant.find(key); i >= 0) {
    variant.read(src, i, key);
    return;
  }
  if (variant.record().refuse_unknown) refuse_unknown_key(variant.record(), key);
  src.read_content();
}

// Adds a member to what a flattened part reads.
void gather(json::Content& rest, std::string key, json::Content value) {
  if (rest.keys.empty()) {
    // A flattened part has a few keys: room for them at once rather than growing
    // both lists key by key.
    rest.keys.reserve(8);
    rest.items.reserve(8);
  }
  rest.keys.push_back(std::move(key));
  rest.items.push_back(std::move(value));
}

void read_object_form(Source& src, const Struct& s, void* out) {
  MemberReading reading(s, out);
  json::Content rest = json::Content::of_object();  // what a flattened part reads
  std::optional<MemberReading> variant;             // a flattened variant read in place
  std::string_view variant_tag;
  while (auto key = src.next_key()) {
    if (int i = reading.find(*key); i >= 0) {
      reading.read(src, i, *key);
      continue;
    }
    if (s.refuse_unknown) refuse_unknown_key(s, *key);
    if (!s.object_only) {
      src.skip();
      continue;
    }
    if (variant) {
      read_variant_key(src, *variant, variant_tag, *key);
      continue;
    }
    const Field* f = rest.keys.empty() && src.may_read_in_place ? flattened_union_tagged_by(s, *key) : nullptr;
    if (f == nullptr) {
      std::string name(*key);  // the key's view may end with its value's reading
      gather(rest, std::move(name), src.read_content());
      continue;
    }
    const Union& u = *f->codec->tagged_union();
    json::Content tag = src.read_content();
    variant = variant_in_place(u, tag, f->member(out));
    if (variant) {
      src.went_in_place = true;
      variant_tag = u.tag;
    } else {
      gather(rest, std::string(u.tag), std::move(tag));
    }
  }
  // Settle what did not appear, in declared order: the first missing required key fails.
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    if (reading.seen(i)) continue;
    const Field& f = s.fields[i];
    if (f.presence != Presence::flatten) {
      reading.settle(f);
    } else if (variant) {
      variant->settle_all();
    } else {
      const Union* u = f.codec->tagged_union ? f.codec->tagged_union() : nullptr;
      bool last_flattened = std::none_of(s.fields.begin() + static_cast<std::ptrdiff_t>(i) + 1, s.fields.end(),
                                         [](const Field& g) { return g.presence == Presence::flatten; });
      if (u != nullptr && !u->untagged() && last_flattened) {
        detail::read_tagged_from_content(std::move(rest), *u, f.member(out));
      } else {
        detail::read_from_content(rest, *f.codec, f.member(out));
      }
    }
  }
}

void read_array_form(Source& src, const Struct& s, void* out) {
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const Field& f = s.fields[i];
    if (!src.next_element()) {
      if (!f.array_default) throw ReadError(json::invalid_length(i, s.array_expecting));
      if (f.absent != nullptr) f.absent(f.member(out));
      continue;  // keeps its default; the elements after it are missing too
    }
    src.field = f.key;
    if (src.tracker) [[unlikely]] {
      detail::tracked_step(src, PathStep::Kind::field, {}, i, [&] { f.codec->read(src, f.member(out)); });
    } else {
      f.codec->read(src, f.member(out));
    }
  }
}

}  // namespace

// ---- error texts

std::string name_list(const std::vector<std::string_view>& names) {
  switch (names.size()) {
    case 0: return {};
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: break;
  }
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    fmt::format_to(std::back_inserter(out), "`{}`", names[i]);
  }
  return out;
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

void check_finite(double value, std::string_view key) {
  if (!std::isfinite(value)) throw Error(fmt::format("{} must be a finite number", key));
}

// ---- descriptors

Struct structure(std::string_view name, std::initializer_list<Field> fields, StructOptions options) {
  return make_struct("struct", name, std::span<const Field>(fields.begin(), fields.size()), options);
}

Struct structure(std::string_view name, const std::vector<Field>& fields, StructOptions options) {
  return make_struct("struct", name, fields, options);
}

Struct variant_structure(std::string_view name, std::initializer_list<Field> fields, StructOptions options) {
  return make_struct("struct variant", name, std::span<const Field>(fields.begin(), fields.size()), options);
}

Struct unit_variant(std::string_view name) { return make_struct("unit variant", name, {}, {}); }

int Struct::find(std::string_view key) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (f.presence == Presence::flatten) continue;
    if (f.key == key || (!f.aliases[0].empty() && (f.aliases[0] == key || f.aliases[1] == key))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

const json::value* given_field(const Struct& s, const json::value& value, std::string_view key) {
  const int index = s.find(key);
  if (index < 0) return nullptr;
  if (const json::object* object = value.if_object()) {
    for (const auto& member : *object) {
      if (s.find(member.key()) == index) return &member.value();
    }
    return nullptr;
  }
  const json::array* array = value.if_array();
  if (array == nullptr || s.object_only || static_cast<std::size_t>(index) >= array->size()) return nullptr;
  return &(*array)[static_cast<std::size_t>(index)];
}

std::optional<std::size_t> Enum::find(std::string_view text) const {
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    if (spellings[i] == text) return i;
  }
  for (const auto& [other, index] : aliases) {
    if (other == text) return index;
  }
  return std::nullopt;
}

std::string Enum::unknown(std::string_view text) const { return unknown_variant(text, expected); }

std::optional<std::size_t> Union::find(std::string_view text) const {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] == text) return i;
  }
  return std::nullopt;
}

std::string Union::unknown(std::string_view text) const { return unknown_variant(text, tag_list); }

namespace detail {

Union make_union(std::string_view name, std::string_view tag, std::initializer_list<std::string_view> tags) {
  Union u;
  u.name = name;
  u.expecting = fmt::format("internally tagged enum {}", name);
  u.tag = tag;
  u.tags.assign(tags.begin(), tags.end());
  u.tag_list = name_list(u.tags);
  return u;
}

// ---- records and unions

void read_struct(Source& src, const Struct& s, void* out) {
  src.read_container(s.object_only ? Accept::object : Accept::both, s.expecting, [&](Shape shape) {
    if (shape == Shape::object) {
      read_object_form(src, s, out);
    } else {
      read_array_form(src, s, out);
    }
  });
}

void read_union(Source& src, const Union& u, void* out) {
  if (u.untagged()) {
    // The value is gathered whole, then each form is tried in declared order.
    json::Content content = src.read_content();
    for (std::size_t i = 0; i < u.alternatives.size(); ++i) {
      try {
        read_from_content(content, *u.alternatives[i], u.emplace(out, i));
        return;
      } catch (const ReadError&) {
        // this form does not fit; its error is not reported
      }
    }
    throw ReadError(fmt::format("data did not match any variant of untagged enum {}", u.name));
  }
  Tagged parts = src.read_tagged(u);
  read_from_content(parts.rest, *u.alternatives[parts.index], u.emplace(out, parts.index));
}

// ---- scalars

bool read_bool(Source& src) { return src.read_bool("a boolean"); }

std::uint64_t read_unsigned(Source& src, std::uint64_t max, std::string_view expecting) {
  json::Number n = src.read_number(expecting);
  switch (n.kind) {
    case json::Number::Kind::u64:
      if (n.u <= max) return n.u;
      break;
    case json::Number::Kind::i64: break;
    case json::Number::Kind::f64: src.fail_value(json::invalid_type(json::describe(n), expecting));
  }
  src.fail_value(json::invalid_value(json::describe(n), expecting));
}

std::int64_t read_signed(Source& src, std::int64_t min, std::int64_t max, std::string_view expecting) {
  json::Number n = src.read_number(expecting);
  switch (n.kind) {
    case json::Number::Kind::u64:
      if (n.u <= static_cast<std::uint64_t>(max)) return static_cast<std::int64_t>(n.u);
      break;
    case json::Number::Kind::i64:
      if (n.i >= min && n.i <= max) return n.i;
      break;
    case json::Number::Kind::f64: src.fail_value(json::invalid_type(json::describe(n), expecting));
  }
  src.fail_value(json::invalid_value(json::describe(n), expecting));
}

double read_f64(Source& src) {
  double d = src.read_number("f64").as_double();
  // Only a value built in memory can hold these; stored, it would be written as null.
  if (!std::isfinite(d)) src.fail_value(fmt::format("{} must be a finite number", src.field.empty() ? "value" : src.field));
  return d;
}

void read_string(Source& src, std::string& out) { out.assign(src.read_string("a string")); }

namespace {

std::string_view path_text(Source& src) {
  std::string_view text = src.read_string("path string");
  // The system ends a path at its first NUL: "a.bin\0x" would name a.bin.
  if (text.find('\0') != std::string_view::npos) {
    src.fail_value(json::invalid_value(json::describe_string(text), "a path without NUL characters"));
  }
  return text;
}

}  // namespace

void read_path(Source& src, std::filesystem::path& out) { out = std::string(path_text(src)); }

void read_path_text(Source& src, std::string& out) { out.assign(path_text(src)); }

void read_timestamp(Source& src, time::Timestamp& out) {
  auto parsed = time::parse_rfc3339(src.read_string("an RFC 3339 formatted date and time string"));
  if (!parsed) src.fail_value(std::string(parsed.error()));
  out = *parsed;
}

void read_list(Source& src, FunctionRef<void(std::size_t)> reserve, FunctionRef<void()> read_one) {
  src.read_container(Accept::array, "a sequence", [&](Shape) {
    if (std::size_t count = src.size_hint()) reserve(count);
    if (src.tracker) [[unlikely]] {
      for (std::size_t i = 0; src.next_element(); ++i) tracked_step(src, PathStep::Kind::index, {}, i, read_one);
      return;
    }
    while (src.next_element()) read_one();
  });
}

void read_leniently(Source& src, const Codec& codec, void* out, void* (*emplace)(void*), void (*reset)(void*)) {
  const std::string key(src.field);  // the value's reading may change it
  json::Content content = src.read_content();
  if (content.kind == json::Content::Kind::null) {
    reset(out);
    return;
  }
  try {
    read_from_content(content, codec, emplace(out));
  } catch (const ReadError& error) {
    reset(out);
    log::warn("zenip::record", "`{}` does not read and is left out: {}", key, error.message);
  }
}

void read_pair(Source& src, FunctionRef<void()> read_first, FunctionRef<void()> read_second) {
  constexpr std::string_view expecting = "a tuple of size 2";
  src.read_container(Accept::array, expecting, [&](Shape) {
    std::size_t i = 0;
    for (FunctionRef<void()> read_one : {read_first, read_second}) {
      if (!src.next_element()) throw ReadError(json::invalid_length(i, expecting));
      if (src.tracker) [[unlikely]] {
        tracked_step(src, PathStep::Kind::index, {}, i, read_one);
      } else {
        read_one();
      }
      ++i;
    }
  });
}

void read_map(Source& src, FunctionRef<void(std::string_view)> read_one) {
  src.read_container(Accept::object, "a map", [&](Shape) {
    while (auto key = src.next_key()) {
      if (src.tracker) [[unlikely]] {
        tracked_step(src, PathStep::Kind::key, *key, 0, [&] { read_one(*key); });
      } else {
        read_one(*key);
      }
    }
  });
}

}  // namespace detail
}  // namespace zenip::record
