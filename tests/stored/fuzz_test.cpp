// A bounded, seeded mutation loop over the whole-store reader: the store of every
// record kind, changed at random places (other kinds of values, keys removed and added,
// records turned into their array form, elements dropped and repeated, bytes of the
// text changed), must read or fail with an error, never crash or hang; a tracked
// reading fails exactly when the plain one does, with the same message and a path that
// leads to a value of the file; the reading straight from text agrees with both; and
// what reads is written back and read again alike.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record_track.hpp"
#include "server/state/store.hpp"
#include "server/persist/newer.hpp"

namespace zenip::stored {
namespace {

using server::Store;

std::string every_kind_text() {
  std::ifstream in(std::string(ZENIP_FIXTURES_DIR) + "/stored/every_kind.json", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  void mutate(json::value& root) {
    std::vector<json::value*> nodes;
    collect(root, nodes);
    json::value& node = *nodes[pick(nodes.size())];
    switch (pick(8)) {
      case 0: node = scalar(); break;
      case 1: node = pick(2) ? json::value(json::object()) : json::value(json::array()); break;
      case 2:  // an object becomes its array form
        if (node.is_object()) {
          json::array values;
          for (const auto& member : node.get_object()) values.push_back(member.value());
          node = std::move(values);
        }
        break;
      case 3:  // a member or an element goes
        if (node.is_object() && !node.get_object().empty()) {
          auto& object = node.get_object();
          object.erase(std::next(object.begin(), static_cast<std::ptrdiff_t>(pick(object.size()))));
        } else if (node.is_array() && !node.get_array().empty()) {
          auto& array = node.get_array();
          array.erase(array.begin() + static_cast<std::ptrdiff_t>(pick(array.size())));
        }
        break;
      case 4:  // a member this version does not know, or an element more
        if (node.is_object()) {
          node.get_object()[word()] = scalar();
        } else if (node.is_array()) {
          node.get_array().push_back(node.get_array().empty() ? scalar() : json::value(node.get_array().front()));
        }
        break;
      case 5:  // an enumeration written as a one-key object
        if (node.is_string()) {
          json::object object;
          object[std::string(node.get_string())] = pick(4) ? json::value(nullptr) : scalar();
          node = std::move(object);
        }
        break;
      case 6: node = json::value(word()); break;
      default: node = number(); break;
    }
  }

  // Changes, adds or removes a few bytes of the text.
  void mutate_text(std::string& text) {
    if (text.empty()) return;
    std::size_t at = pick(text.size());
    static constexpr std::string_view bytes = "{}[]\",:0-1.eE ntf\\\x80";
    switch (pick(3)) {
      case 0: text[at] = bytes[pick(bytes.size())]; break;
      case 1: text.insert(at, 1, bytes[pick(bytes.size())]); break;
      default: text.erase(at, 1 + pick(4)); break;
    }
  }

  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

 private:
  static void collect(json::value& v, std::vector<json::value*>& out) {
    out.push_back(&v);
    if (v.is_object()) {
      for (auto& member : v.get_object()) collect(member.value(), out);
    } else if (v.is_array()) {
      for (auto& element : v.get_array()) collect(element, out);
    }
  }

  std::string word() {
    static const char* const words[] = {"",        "x",          "herdr",     "open",     "lead",  "user",
                                        "old",     "node",       "queue",     "check_in", "kind",  "type",
                                        "session", "newer_key",  "a~b/c",     "caf\xc3\xa9",
                                        "2024-05-01T08:00:00Z", "2024-13-45T99:00:00Z", "session_closed"};
    return words[pick(std::size(words))];
  }

  json::value number() {
    switch (pick(9)) {
      case 0: return json::value(0);
      case 1: return json::value(-1);
      case 2: return json::value(256);
      case 3: return json::value(std::int64_t{4294967296});
      case 4: return json::value(std::uint64_t{18446744073709551615u});
      case 5: return json::value(std::numeric_limits<std::int64_t>::min());
      case 6: return json::value(1.5);
      case 7: return json::value(2.0);
      default: return json::value(1e300);
    }
  }

  json::value scalar() {
    switch (pick(4)) {
      case 0: return json::value(nullptr);
      case 1: return json::value(pick(2) == 1);
      case 2: return number();
      default: return json::value(word());
    }
  }

  std::mt19937 random_;
};

// Follows a tracked failure's path through the value read.
bool leads_to_a_value(const json::value& root, const record::Path& path) {
  const json::value* at = &root;
  for (const record::PathStep& step : path) {
    if (step.kind == record::PathStep::Kind::index || step.kind == record::PathStep::Kind::field) {
      if (!at->is_array() || step.index >= at->get_array().size()) return false;
      at = &at->get_array()[step.index];
    } else {
      if (!at->is_object()) return false;
      const json::value* member = at->get_object().if_contains(step.key);
      if (member == nullptr) return false;
      at = member;
    }
  }
  return true;
}

// The value's text reads straight from the text (flattened parts in place) as the
// value read: to the same store, or failing. (Some failures are worded apart: a text
// names the byte where a malformed enumeration stops.)
void check_text_reading(const json::value& root, const Store& store, const std::string& plain_error) {
  std::string text_error;
  Store from_text;
  try {
    from_text = record::from_text<Store>(json::to_pretty(root));
  } catch (const Error& error) {
    text_error = error.message();
  }
  if (plain_error.empty()) {
    EXPECT_EQ(text_error, "");
    EXPECT_EQ(from_text, store);
  } else {
    EXPECT_NE(text_error, "") << plain_error;
  }
}

// Reads `root` plainly and tracked, checks they agree, and writes back what reads.
// Returns true when the store read.
bool check_store_value(const json::value& root) {
  std::string plain_error;
  Store store;
  try {
    store = record::from_value<Store>(root);
  } catch (const Error& error) {
    plain_error = error.message();
    EXPECT_FALSE(plain_error.empty());
  }
  check_text_reading(root, store, plain_error);
  auto tracked = record::tracked_from_value<Store>(root);
  if (plain_error.empty()) {
    EXPECT_TRUE(tracked.has_value()) << tracked.error().message;
    // What reads is written back and read again to the same store.
    json::value written = json::parse(record::to_pretty(store));
    EXPECT_EQ(record::from_value<Store>(written), store);
    return true;
  }
  if (tracked.has_value()) {
    ADD_FAILURE() << "the tracked reading read what the plain one refused: " << plain_error;
    return false;
  }
  EXPECT_EQ(tracked.error().message, plain_error);
  EXPECT_TRUE(leads_to_a_value(root, tracked.error().path))
      << record::pointer(tracked.error().path) << ": " << plain_error;
  return false;
}

TEST(StoredStoreFuzz, MutatedStoresReadOrFailWithAnErrorAtAPlace) {
  const std::string text = every_kind_text();
  const json::value original = json::parse(text);
  ASSERT_TRUE(check_store_value(original));
  Mutator mutator(20261217);
  std::size_t read = 0;
  std::size_t refused = 0;
  constexpr int rounds = 2500;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    json::value value = original;
    for (std::size_t n = 1 + mutator.pick(3); n > 0; --n) mutator.mutate(value);
    (check_store_value(value) ? read : refused) += 1;
    if (::testing::Test::HasFailure()) break;
  }
  // Both outcomes are exercised, or the loop proves little.
  EXPECT_GT(read, 20u);
  EXPECT_GT(refused, 20u);
}

TEST(StoredStoreFuzz, MutatedTextParsesAndReadsOrFailsWithAnError) {
  const std::string original = every_kind_text();
  Mutator mutator(7);
  constexpr int rounds = 1000;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    std::string text = original;
    for (std::size_t n = 1 + mutator.pick(3); n > 0; --n) mutator.mutate_text(text);
    json::value parsed;
    try {
      parsed = json::parse(text);
    } catch (const Error& error) {
      EXPECT_FALSE(error.message().empty());
      continue;
    }
    check_store_value(parsed);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(StoredStoreFuzz, TolerantReadingEndsAndWhatItKeepsReadsPlainly) {
  const json::value original = json::parse(every_kind_text());
  Mutator mutator(4242);
  constexpr int rounds = 1000;
  std::size_t with_drops = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    json::value value = original;
    for (std::size_t n = 1 + mutator.pick(3); n > 0; --n) mutator.mutate(value);
    std::vector<server::persist::Dropped> dropped;
    auto store = server::persist::read_store_tolerantly(value, dropped);
    for (const auto& d : dropped) EXPECT_FALSE(d.message.empty()) << d.path;
    if (store) {
      // What is left of the file reads plainly to the same store.
      EXPECT_EQ(record::from_value<Store>(value), *store);
      if (!dropped.empty()) ++with_drops;
    } else {
      EXPECT_FALSE(store.error().empty());
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(with_drops, 20u);
}

}  // namespace
}  // namespace zenip::stored
