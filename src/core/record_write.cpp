// The generic record writer and its three outputs: compact text, indented text and
// an in-memory json::value.
#include <array>
#include <cstring>
#include <optional>
#include <fmt/format.h>
#include <stdexcept>

#include "core/error.hpp"
#include "core/json_cursor.hpp"
#include "core/record.hpp"
#include "core/text.hpp"

namespace zenip::record {
namespace {

// Compact: no white space at all. Indented: two spaces a level, ": " after keys,
// `{}` and `[]` for empty containers, nothing after the outermost value. Written
// through the cursor straight into the output's buffer: a member's separator, line
// break, indent, quoted key and colon go in as one piece.
class TextSink final : public Sink {
 public:
  TextSink(std::string& out, bool pretty) : cursor_(out, json::out::Cursor::Growth::ahead), pretty_(pretty) {
    // Room for 32 nested containers up front; deeper nesting still works, the list just grows.
    open_.reserve(32);
  }

  void null() override {
    before_value();
    cursor_.put("null");
  }
  void boolean(bool b) override {
    before_value();
    cursor_.put(b ? std::string_view("true") : std::string_view("false"));
  }
  void u64(std::uint64_t n) override {
    before_value();
    json::out::put_integer(cursor_, n);
  }
  void i64(std::int64_t n) override {
    before_value();
    json::out::put_integer(cursor_, n);
  }
  void f64(double n) override {
    before_value();
    // Room for the longest number is claimed first, then only the characters really written are
    // committed.
    char* p = cursor_.room(json::out::max_number_length);
    cursor_.commit(json::out::format_double(p, n));
  }
  void string(std::string_view s) override {
    before_value();
    json::out::put_string(cursor_, s);
  }
  // Copies the text between quotes without looking at it, so it must hold nothing JSON would
  // escape. A timestamp qualifies.
  void plain_string(std::string_view s) override {
    before_value();
    char* p = cursor_.room(s.size() + 2);
    *p++ = '"';
    std::memcpy(p, s.data(), s.size());
    p += s.size();
    *p++ = '"';
    cursor_.commit(p);
  }
  void begin_object() override {
    before_value();
    cursor_.put('{');
    // True means still empty: the first item then gets no comma, and close puts the bracket
    // directly after the opening one.
    open_.push_back(true);
  }
  void key(std::string_view k) override {
    separate();
    json::out::put_string(cursor_, k);
    cursor_.put(pretty_ ? std::string_view(": ") : std::string_view(":"));
    // Tells before_value that the separator is already out, so the value follows the colon
    // directly.
    after_key_ = true;
  }
  void table_key(std::string_view k, const char* quoted) override {
    put_table_key(k, quoted);
    after_key_ = true;
  }
  // Writes key and value in one go, so after_key_ is neither set nor needed.
  void member_string(std::string_view k, const char* quoted, std::string_view s) override {
    put_table_key(k, quoted);
    json::out::put_string(cursor_, s);
  }
  void end_object() override { close('}'); }
  void begin_array() override {
    before_value();
    cursor_.put('[');
    open_.push_back(true);
  }
  void end_array() override { close(']'); }
  void value(const json::value& v) override;
  // A non-null result has already written the separator and used up after_key_, so the caller must
  // then write exactly one value through the cursor. Indented output returns null, and the caller
  // takes the ordinary calls.
  json::out::Cursor* compact_value() override {
    if (pretty_) return nullptr;
    before_value();
    return &cursor_;
  }

 private:
  // The separator, line break, indent, quoted key and colon in one piece, the key
  // copied a block at a time from its padded form.
  void put_table_key(std::string_view k, const char* quoted) {
    // The key with its two quotes and the colon.
    const std::size_t length = k.size() + 3;
    // The extra 32 cover the copying in whole blocks, which may run up to 15 bytes past the
    // length, and the space after the colon.
    char* p = cursor_.room(length + 32 + lead_in_room());
    p = lead_in(p);
    // Whole blocks are read whatever the key's length, so the quoted form must be readable up to
    // the next multiple of 16. A key of 5 has length 8 but copies 16; the surplus is overwritten
    // or left uncommitted.
    std::memcpy(p, quoted, 16);  // most keys: one block
    for (std::size_t i = 16; i < length; i += 16) std::memcpy(p + i, quoted + i, 16);
    p += length;
    if (pretty_) *p++ = ' ';
    cursor_.commit(p);
  }

  // What lead_in and line may write: the indent is written 32 spaces at a time.
  std::size_t lead_in_room() const { return pretty_ ? open_.size() * 2 + 34 : 1; }

  // A line break and the indent of `level`; `p` has room for it rounded up to 32.
  static char* line(char* p, std::size_t level) {
    static constexpr char blanks[33] = "                                ";
    std::size_t spaces = level * 2;
    *p++ = '\n';
    std::memcpy(p, blanks, 32);  // most levels: one block
    // Level 17 needs 34 spaces: a second block brings the blanks to 64, and the returned pointer
    // stands after the 34th, so later writes cover the rest.
    for (std::size_t i = 32; i < spaces; i += 32) std::memcpy(p + i, blanks, 32);
    return p + spaces;
  }

  // The separator before a container's next item, and its line break and indent;
  // `p` has room for lead_in_room(). Returns the end.
  char* lead_in(char* p) {
    // A reference into open_, so clearing the flag marks the container itself as no longer empty.
    char& empty = open_.back();
    if (!empty) *p++ = ',';
    empty = false;
    if (pretty_) p = line(p, open_.size());
    return p;
  }
  void separate() {
    char* p = cursor_.room(lead_in_room());
    cursor_.commit(lead_in(p));
  }
  void before_value() {
    // Three cases: after a key nothing is due, an array element needs its separator, and the
    // outermost value has none.
    if (after_key_) {
      after_key_ = false;
    } else if (!open_.empty()) {
      separate();
    }
  }
  void close(char bracket) {
    bool empty = open_.back() != 0;
    // Popped before the line break, so the closing bracket is indented at the level of the
    // container's own start.
    open_.pop_back();
    char* p = cursor_.room(2 + lead_in_room());
    if (!empty && pretty_) p = line(p, open_.size());
    *p++ = bracket;
    cursor_.commit(p);
  }

  json::out::Cursor cursor_;
  bool pretty_;
  bool after_key_ = false;
  std::vector<char> open_;  // per open container: nothing written in it yet
};

// Builds the value in place; a record's keys keep their declared order.
class ValueSink final : public Sink {
 public:
  void null() override { put(json::value(nullptr)); }
  void boolean(bool b) override { put(json::value(b)); }
  void u64(std::uint64_t n) override { put(json::value(n)); }
  void i64(std::int64_t n) override { put(json::value(n)); }
  void f64(double n) override { put(json::value(n)); }
  void string(std::string_view s) override { put(json::value(s)); }
  // Stacked pointers stay valid because a container gets no further items while a child is open:
  // whatever could move the child happens after its pointer is popped.
  void begin_object() override { stack_.push_back(put(json::value(boost::json::object_kind))); }
  // Only a view is kept, so the key's text must last until its value is put. Keys inside a nested
  // object may replace it, as the outer member is inserted by then.
  void key(std::string_view k) override { key_ = k; }
  void end_object() override { stack_.pop_back(); }
  void begin_array() override { stack_.push_back(put(json::value(boost::json::array_kind))); }
  void end_array() override { stack_.pop_back(); }
  void value(const json::value& v) override { put(v); }

  json::value take() { return std::move(root_); }

 private:
  // Puts a value where the writer stands and returns its address there, which the begin calls
  // need. With nothing open it becomes the root; in an array it is appended.
  json::value* put(json::value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json::value& top = *stack_.back();
    if (top.is_array()) return &top.get_array().emplace_back(std::move(v));
    // A repeated key replaces the earlier value, so the last one written wins.
    return &top.get_object().insert_or_assign(key_, std::move(v)).first->value();
  }

  json::value root_;
  std::vector<json::value*> stack_;
  std::string_view key_;
};

// Replays a finished value as sink calls, recursing once per nesting level, so a json::value
// member gets the same separators and indent as the record around it.
void emit(Sink& sink, const json::value& v) {
  switch (v.kind()) {
    case boost::json::kind::null: sink.null(); return;
    case boost::json::kind::bool_: sink.boolean(v.get_bool()); return;
    case boost::json::kind::int64: sink.i64(v.get_int64()); return;
    case boost::json::kind::uint64: sink.u64(v.get_uint64()); return;
    case boost::json::kind::double_: sink.f64(v.get_double()); return;
    case boost::json::kind::string: sink.string(v.get_string()); return;
    case boost::json::kind::array:
      sink.begin_array();
      for (const auto& item : v.get_array()) emit(sink, item);
      sink.end_array();
      return;
    case boost::json::kind::object:
      sink.begin_object();
      for (const auto& member : v.get_object()) {
        sink.key(member.key());
        emit(sink, member.value());
      }
      sink.end_object();
      return;
  }
}

void TextSink::value(const json::value& v) { emit(*this, v); }

}  // namespace

namespace detail {

void write_struct(Sink& sink, const Struct& s, const void* in) {
  // This test must come first: asking the sink for its cursor already writes the separator.
  if (s.write_compact != nullptr) {
    if (json::out::Cursor* out = sink.compact_value()) {
      s.write_compact(*out, in);
      return;
    }
  }
  sink.begin_object();
  write_struct_members(sink, s, in);
  sink.end_object();
}

namespace {
// The commonest members, tested and written here rather than through their codec.
bool is_empty(const Codec& codec, const void* member) {
  switch (codec.shape) {
    case Codec::Shape::string: return static_cast<const std::string*>(member)->empty();
    case Codec::Shape::optional_string: return !static_cast<const std::optional<std::string>*>(member)->has_value();
    case Codec::Shape::optional_timestamp:
      return !static_cast<const std::optional<time::Timestamp>*>(member)->has_value();
    case Codec::Shape::timestamp:
    case Codec::Shape::other: break;
  }
  // Kinds without a shortcut above ask their codec.
  return codec.empty(member);
}

using TimeText = std::array<char, time::rfc3339_room>;

// The text such a member writes; nothing for an absent one or another kind.
std::optional<std::string_view> text_of(const Codec& codec, const void* member, TimeText& room) {
  // The view points into the member or, for a timestamp, into room, so both must last until the
  // text is written. An absent optional gives nothing, and its codec then writes it in the usual
  // way.
  switch (codec.shape) {
    case Codec::Shape::string: return *static_cast<const std::string*>(member);
    case Codec::Shape::optional_string: {
      const auto& text = *static_cast<const std::optional<std::string>*>(member);
      if (text) return *text;
      break;
    }
    case Codec::Shape::timestamp: {
      const auto t = *static_cast<const time::Timestamp*>(member);
      return std::string_view(room.data(), time::format_rfc3339(room.data(), t));
    }
    case Codec::Shape::optional_timestamp: {
      const auto& t = *static_cast<const std::optional<time::Timestamp>*>(member);
      if (t) return std::string_view(room.data(), time::format_rfc3339(room.data(), *t));
      break;
    }
    case Codec::Shape::other: break;
  }
  return std::nullopt;
}
}  // namespace

void write_struct_members(Sink& sink, const Struct& s, const void* in) {
  for (const Field& f : s.fields) {
    const void* member = f.member(in);
    // A flattened member has no key of its own: its codec adds its members to the object already
    // open. This is settled before the omission rules, which therefore do not apply to it.
    if (f.presence == Presence::flatten) {
      f.codec->write_members(sink, member);
      continue;
    }
    if (f.written == Written::omitted && is_empty(*f.codec, member)) continue;
    // omit is given the whole record, not the member, so the decision may depend on other fields.
    if (f.written == Written::when && f.omit(in)) continue;
    const char* quoted = s.quoted_keys.data() + f.quoted_at;
    TimeText room;
    if (auto text = text_of(*f.codec, member, room)) {
      sink.member_string(f.key, quoted, *text);
      continue;
    }
    sink.table_key(f.key, quoted);
    f.codec->write(sink, member);
  }
}

void write_union(Sink& sink, const Union& u, const void* in) {
  // Without a tag there is no object to open: the alternative is written as it stands.
  if (u.untagged()) {
    u.alternatives[u.index(in)]->write(sink, u.get(in));
    return;
  }
  sink.begin_object();
  write_union_members(sink, u, in);
  sink.end_object();
}

void write_union_members(Sink& sink, const Union& u, const void* in) {
  std::size_t index = u.index(in);
  if (u.untagged()) throw std::logic_error("an untagged union cannot be flattened");
  // The tag goes first, ahead of the alternative's members in the same object.
  sink.key(u.tag);
  sink.string(u.tags[index]);
  u.alternatives[index]->write_members(sink, u.get(in));
}

void write_path(Sink& sink, const std::filesystem::path& path) {
  const std::string& native = path.native();
  // A path may hold arbitrary bytes but JSON text must be UTF-8, so such a path fails the writing
  // instead of being altered.
  if (!text::is_valid_utf8(native)) throw Error("path contains invalid UTF-8 characters");
  sink.string(native);
}

void write_timestamp(Sink& sink, time::Timestamp t) {
  char text[time::rfc3339_room];
  sink.plain_string({text, time::format_rfc3339(text, t)});
}

void write_text(std::string& out, bool pretty, const Codec& codec, const void* in) {
  // The output may already hold text from the caller; only what is added after this mark is taken
  // back on failure.
  std::size_t mark = out.size();
  try {
    TextSink sink(out, pretty);
    codec.write(sink, in);
  } catch (...) {
    // The sink is destroyed before this handler runs, so its cursor no longer works on the string
    // when it is cut.
    out.resize(mark);
    throw;
  }
}

json::value write_value(const Codec& codec, const void* in) {
  ValueSink sink;
  codec.write(sink, in);
  return sink.take();
}

void write_members_into(json::object& out, const Codec& codec, const void* in) {
  if (codec.write_members == nullptr) throw std::logic_error("only records and tagged unions flatten");
  // The members are gathered in an object of their own first, so a codec that throws leaves out as
  // it was.
  ValueSink sink;
  sink.begin_object();
  codec.write_members(sink, in);
  sink.end_object();
  json::value members = sink.take();
  // A key that out already has gets the new value.
  for (auto& member : members.get_object()) out.insert_or_assign(member.key(), std::move(member.value()));
}

}  // namespace detail
}  // namespace zenip::record
