#pragma once
// Tracked reading: reading a record exactly as the plain reader does, and, when
// it fails, also learning where: the path of keys and array positions from the
// value handed in down to the innermost value whose reading failed.
//
// The stored state needs it: a store written by a newer version may hold a
// value this version cannot read, and the loader removes exactly that value and
// reads again (server/persist/newer.hpp). Request bodies use it to say which key
// was wrong.
//
// ---- What a record table does for it
// ----------------------------------------------
//
// Nothing. Every record described by a table (record.hpp) is tracked by the
// generic reader: a known key of the object form adds a key step, an element of
// a list an index step, a value of the array form a field step (written like an
// index), an entry of a map its key, the value under an enumeration's one-key
// object a variant step. An optional value
// adds no step. A table written for the stored records is thus tracked as soon
// as it exists:
//
//   // session.cpp: an ordinary table
//   field<&Collaborator::state>("state"),                    // optional
//   enumeration
//
//   auto read = record::tracked_from_value<model::Session>(element);
//   if (!read) {
//     read.error().message;                   // as the plain reader words it
//     record::pointer(read.error().path);     // "/collaborators/2/state"
//     record::dotted(read.error().path);      // "collaborators[2].state"
//   }
//
// Where a failure is placed:
//   - a value that is present and wrong (wrong kind, out of range, unknown
//   spelling,
//     refused time): at that value's own path;
//   - a failure a record raises as a whole (a required key missing, an array
//   form of
//     the wrong length, a value that is no object or array): at the record's
//     path;
//   - a value read whole, which the reader takes in first and interprets after
//     (tagged and untagged unions such as Anchor or ContextEntry, a flattened
//     part such as an Event's payload, a json::value member): at the value's
//     path, never deeper. A record whose part must fail as a whole needs no
//     more than that.
// The first (innermost) failure wins; the enclosing levels pass it on
// unchanged.
//
// Cost: with tracking off (every plain reading) the reader tests one pointer
// per key or element; nothing else. With it on, each level keeps one link on
// the stack to its parent's; the path is built only when a failure is recorded.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"

namespace zenip::record {

// One step of a path.
struct PathStep {
  enum class Kind : std::uint8_t {
    key,      // a member of an object: a record's key or a map's key
    index,    // an element of a list
    variant,  // the value under the one key of an enumeration given as an object
    // A value of a record given in its array form, by position. Written like an index;
    // told apart because removing it would move the later values into other fields.
    field,
  };
  Kind kind = Kind::key;
  std::string key;        // key and variant
  std::size_t index = 0;  // index
  bool operator==(const PathStep &) const = default;
};
using Path = std::vector<PathStep>;

PathStep key_step(std::string_view key);
PathStep index_step(std::size_t index);

// RFC 6901: "/" before every step, "~" written "~0" and "/" written "~1" in
// keys; the empty path is the empty text. A variant step is written like a key
// (it is one).
std::string pointer(const Path &path);
// "sessions[0].collaborators[2].joined_at": "." before every key or variant
// step but the first, "[i]" for an index; the empty path is ".".
std::string dotted(const Path &path);

// A failed tracked reading.
struct TrackedFailure {
  std::string message;  // the plain reader's words; from text with " at line L column C"
  Path path;            // where it arose, from the value handed in
  // Read from text: the text is no well-formed JSON (ends early, nests too deep, has
  // more after the value), rather than JSON the record refuses.
  bool syntax = false;
};

// The failure slot and the current position of one tracked reading. Owned by
// the entry points below; the generic reader reaches it through
// Source::tracker.
class Tracker {
 public:
  // One level on the reader's stack: its own step and its parent's level.
  struct Link {
    const Link *parent;
    PathStep::Kind kind;
    std::string_view key;
    std::size_t index;
  };

  // Keeps the current path as the failure's, unless a deeper level already did.
  void record();
  bool recorded() const { return recorded_; }
  const Path &path() const { return path_; }

  const Link *top = nullptr;

 private:
  Path path_;
  bool recorded_ = false;
};

namespace detail {
void tracked_read_value(const json::value &v, const Codec &codec, void *out, TrackedFailure &failure, bool &ok);
void tracked_read_text(std::string_view text, const Codec &codec, void *out, TrackedFailure &failure, bool &ok);
// Runs `read` one step deeper: the step is the current position while it runs,
// and a failure escaping it is recorded there first.
void tracked_step(Source &src, PathStep::Kind kind, std::string_view key, std::size_t index, FunctionRef<void()> read);
}  // namespace detail

// Reads `v` as T with tracking. The value is never changed.
template <class T>
std::expected<T, TrackedFailure> tracked_from_value(const json::value &v) {
  T out{};
  TrackedFailure failure;
  bool ok = false;
  detail::tracked_read_value(v, codec_of<T>(), &out, failure, ok);
  if (!ok) return std::unexpected(std::move(failure));
  return out;
}

// Reads JSON text as T with tracking: a repeated key is the duplicate-field
// failure, and the message ends with the place in the text.
template <class T>
std::expected<T, TrackedFailure> tracked_from_text(std::string_view text) {
  T out{};
  TrackedFailure failure;
  bool ok = false;
  detail::tracked_read_text(text, codec_of<T>(), &out, failure, ok);
  if (!ok) return std::unexpected(std::move(failure));
  return out;
}

// A tracked failure as one text: the dotted path, ": " and the message; the
// message alone when the failure is at the root.
std::string failure_text(const TrackedFailure &failure);

}  // namespace zenip::record
