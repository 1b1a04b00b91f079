// The catalogue of methods against the dispatcher: every entry has exactly one row and
// every row an entry, rows can only be added against the catalogue's own entries, and
// the human-only rules follow the entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/catalogue/methods.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/human_only.hpp"

namespace zenip::server::api {
namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Sorted, because `missing` searches by halves and the comparison of whole lists needs one order.
std::vector<std::string> catalogue_names() {
  std::vector<std::string> names;
  for (const auto* method : methods::all_methods()) names.emplace_back(method->name);
  return sorted(std::move(names));
}

// The names of `from` that `in` lacks, one a line.
std::string missing(const std::vector<std::string>& from, const std::vector<std::string>& in) {
  // `in` must be sorted, as `binary_search` relies on it; `from` may have any order. From {a, b,
  // c} and {a, c} comes "b\n", and an empty text means nothing is lacking, so a failing test
  // prints the names themselves.
  std::string out;
  for (const auto& name : from) {
    if (!std::binary_search(in.begin(), in.end(), name)) out += name + "\n";
  }
  return out;
}

TEST(Catalogue, TheDispatcherHasARowForEveryEntryAndNoOther) {
  std::vector<std::string> rows;
  for (auto name : method_table().names()) rows.emplace_back(name);
  rows = sorted(std::move(rows));
  const auto entries = catalogue_names();
  EXPECT_EQ(missing(entries, rows), "") << "entries without a row in the dispatcher";
  EXPECT_EQ(missing(rows, entries), "") << "rows without an entry in the catalogue";
  // Catches what the two checks above let through: rows {a, a} and entries {a} lack nothing from
  // each other, yet the lists differ.
  EXPECT_EQ(rows, entries);
}

TEST(Catalogue, NamesAndIdentifiersAreUnique) {
  const auto names = catalogue_names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const auto* method : methods::all_methods()) {
    // Compares addresses, not names: the lookup must lead back to the very entry, so a second
    // entry of the same name would fail here too.
    EXPECT_EQ(methods::find_method(method->name), method) << method->name;
    EXPECT_FALSE(method->family.empty()) << method->name;
  }
  // One letter short of `session.title`: a lookup takes whole names, not beginnings.
  EXPECT_EQ(methods::find_method("session.titl"), nullptr);
  EXPECT_EQ(methods::find_method("app.key"), &methods::app_key) << "the socket answers it through its entry";
}

TEST(Catalogue, EveryFamilyHasEntries) {
  std::set<std::string_view> used;
  for (const auto* method : methods::all_methods()) used.insert(method->family);
  for (auto family : methods::family_names) EXPECT_TRUE(used.contains(family)) << family;
  // The loop has shown that every listed family is used. Equal sizes then show the reverse, that
  // no entry carries a family outside the list.
  EXPECT_EQ(used.size(), std::size(methods::family_names));
}

// A row is tied to the catalogue by the entry object itself. `invented` has a real family but an
// unknown name, and `copy` has a known name but another address; both must be refused.
TEST(Catalogue, ARowOutsideTheCatalogueOrASecondRowIsRefused) {
  MethodTable table;
  // Only fills the handler's place; the test never calls a row.
  const auto answer = [](Call&) { return json::value(nullptr); };
  const methods::Method invented{"session.rename", methods::family_name(methods::Family::session)};
  const methods::Method copy = methods::session_title;  // the same name, not the entry
  EXPECT_THROW(table.add_now(invented, answer), std::logic_error);
  EXPECT_THROW(table.add_now(copy, answer), std::logic_error);
  table.add_now(methods::session_title, answer);
  EXPECT_THROW(table.add_now(methods::session_title, answer), std::logic_error);
  // One row after four attempts: the refused ones left nothing in the table.
  EXPECT_EQ(table.size(), 1u);
  EXPECT_NE(table.find("session.title"), nullptr);
}

// Walks the whole catalogue, so a new entry is covered as soon as it is listed, and then tries
// single methods whose answer depends on their parameters.
TEST(Catalogue, TheHumanOnlyRulesReadTheEntries) {
  for (const auto* method : methods::all_methods()) {
    SCOPED_TRACE(std::string(method->name));
    EXPECT_EQ(refused_on_socket(method->name), method->pages_only);
    if (method->caller == methods::Caller::human) {
      // Asked with null parameters: for these methods the name alone decides.
      EXPECT_TRUE(is_human_only_method(method->name, nullptr));
    }
    if (method->caller == methods::Caller::anyone) {
      // The parameters hold both values that make other methods human-only, full permission and a
      // plugin key. A method open to anyone must not be caught by them.
      EXPECT_FALSE(is_human_only_method(method->name, json::object{{"permission", "full"}, {"key", "plugins.book"}}));
    }
  }
  // The entries whose values decide: full access, the plugin settings.
  const json::value full = json::object{{"session", "s"}, {"name", "a"}, {"action", "set"}, {"permission", "full"}};
  EXPECT_TRUE(is_human_only_method("agent.control", full));
  // The same call without the permission, so it is `full` that made the difference and not the
  // method or its action.
  EXPECT_FALSE(is_human_only_method("agent.control", json::object{{"session", "s"}, {"name", "a"}, {"action", "set"}}));
  EXPECT_TRUE(is_human_only_method("settings.set", json::object{{"key", "plugins.trusted"}, {"value", "x"}}));
  EXPECT_FALSE(is_human_only_method("config.set", json::object{{"key", "server.port"}, {"value", "1"}}));
  // An unknown name is not human-only, and asking about it does not throw.
  EXPECT_FALSE(is_human_only_method("no.such_method", nullptr));
}

}  // namespace
}  // namespace zenip::server::api
