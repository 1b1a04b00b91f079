#pragma once
// Small records that exercise each rule of the record framework, declared the way
// every record of the system is.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"

namespace zenip::samples {

enum class CommentStatus { open, resolved, pending };
enum class Role { user, agent };
enum class Transport { herdr };

// Two keys without defaults.
struct Conflict {
  std::string ours;
  std::string theirs;
  bool operator==(const Conflict&) const = default;
};

// A value of the pages' own beside a required key: one that does not read is left out.
struct Kept {
  std::string name;
  Lenient<Conflict> state;
  bool operator==(const Kept&) const = default;
};

// The array may stop after `layout`.
struct ViewLevel {
  std::string layout;
  std::optional<std::string> level;
  bool operator==(const ViewLevel&) const = default;
};

// The third key has a default, the fourth none.
struct Gap {
  std::string a;
  std::string b;
  std::vector<std::string> c;
  std::string d;
  bool operator==(const Gap&) const = default;
};

// One key of every value form.
struct Forms {
  std::uint32_t count = 0;
  double ratio = 0;
  bool flag = false;
  std::int32_t delta = 0;
  std::string name;
  std::filesystem::path path;
  time::Timestamp at;
  CommentStatus status = CommentStatus::open;
  std::optional<std::string> note;      // omitted when absent
  std::optional<std::string> reviewer;  // null when absent
  std::vector<std::string> tags;        // defaulted, omitted when empty
  std::map<std::string, std::int64_t> counts;  // defaulted, omitted when empty
  bool hidden = false;                  // defaulted, omitted when false
  std::uint64_t size = 0;               // defaulted, omitted when zero
  json::value data;                     // free value
  bool operator==(const Forms&) const = default;
};

// Refuses keys it does not know.
struct Strict {
  std::string a;
  bool operator==(const Strict&) const = default;
};
struct StrictEmpty {
  bool operator==(const StrictEmpty&) const = default;
};

// No keys at all.
struct Closed {
  bool operator==(const Closed&) const = default;
};

// An internally tagged union.
struct AnchorNode {
  std::string node;
  bool operator==(const AnchorNode&) const = default;
};
struct AnchorEdge {
  std::string from;
  std::string to;
  std::optional<std::string> label;
  bool operator==(const AnchorEdge&) const = default;
};
using Anchor = std::variant<AnchorNode, AnchorEdge>;

// A record holding a tagged union flat among its own keys.
struct AwaitQueue {
  std::string queue;
  bool operator==(const AwaitQueue&) const = default;
};
struct AwaitTime {
  time::Timestamp at;
  bool operator==(const AwaitTime&) const = default;
};
struct AwaitMain {
  bool operator==(const AwaitMain&) const = default;
};
using Awaited = std::variant<AwaitQueue, AwaitTime, AwaitMain>;
struct Condition {
  std::string text;
  std::optional<time::Timestamp> met_at;
  Awaited awaited;
  bool operator==(const Condition&) const = default;
};

// An untagged union and a record holding it and the other unions.
using PropertyValue = std::variant<bool, double, std::string, std::vector<std::string>>;
struct Holder {
  PropertyValue value;
  std::optional<Anchor> anchor;
  std::vector<Conflict> conflicts;
  bool operator==(const Holder&) const = default;
};

// Texts that hold paths and a count, each declared so by an option of its field.
struct Located {
  std::string root;
  std::optional<std::string> dir;
  std::vector<std::string> more;
  std::map<std::string, std::string> named;
  std::uint64_t limit = 0;
  bool operator==(const Located&) const = default;
};

// A record whose keys another record appends to.
struct Page {
  std::string id;
  std::optional<std::string> title;
  bool operator==(const Page&) const = default;
};

const record::Enum& describe(record::Tag<CommentStatus>);
const record::Enum& describe(record::Tag<Role>);
const record::Enum& describe(record::Tag<Transport>);
const record::Struct& describe(record::Tag<Conflict>);
const record::Struct& describe(record::Tag<Kept>);
const record::Struct& describe(record::Tag<ViewLevel>);
const record::Struct& describe(record::Tag<Gap>);
const record::Struct& describe(record::Tag<Forms>);
const record::Struct& describe(record::Tag<Strict>);
const record::Struct& describe(record::Tag<StrictEmpty>);
const record::Struct& describe(record::Tag<Closed>);
const record::Struct& describe(record::Tag<AnchorNode>);
const record::Struct& describe(record::Tag<AnchorEdge>);
const record::Union& describe(record::Tag<Anchor>);
const record::Struct& describe(record::Tag<AwaitQueue>);
const record::Struct& describe(record::Tag<AwaitTime>);
const record::Struct& describe(record::Tag<AwaitMain>);
const record::Union& describe(record::Tag<Awaited>);
const record::Struct& describe(record::Tag<Condition>);
const record::Struct& describe(record::Tag<Holder>);
const record::Struct& describe(record::Tag<Located>);
const record::Struct& describe(record::Tag<Page>);

}  // namespace zenip::samples

// A union of outside types only is described in the framework's namespace, where the
// lookup by argument finds it.
namespace zenip::record {
const Union& describe(Tag<samples::PropertyValue>);
}
