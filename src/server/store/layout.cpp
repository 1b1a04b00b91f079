#include "server/store/layout.hpp"

#include <array>
#include <atomic>
#include <string_view>

namespace zenip::server {

using namespace zenip::record;

const Struct& describe(Tag<OldLinks>) {
  static const Struct s = structure("OldLinks", {
      field<&OldLinks::comment>("comment"),
      field<&OldLinks::reply>("reply"),
  });
  return s;
}

const Struct& describe(Tag<Store>) {
  static const Struct s = structure("Store", {
      field<&Store::sessions>("sessions", defaulted),
      field<&Store::documents>("documents", defaulted),
      field<&Store::comments>("comments", defaulted),
      field<&Store::attachments>("attachments", defaulted),
      field<&Store::drafts>("drafts", defaulted, omit_empty),
      field<&Store::questions_seen>("questions_seen", defaulted, omit_empty),
      field<&Store::github_drafts>("github_drafts", defaulted, omit_empty),
      field<&Store::events>("events", defaulted),
      field<&Store::cursor>("cursor", defaulted),
      field<&Store::counters>("counters", defaulted),
      field<&Store::handed_back_at>("handed_back_at", omit_absent),
      field<&Store::read_tracking>("read_tracking", defaulted),
      field<&Store::conversations>("conversations", defaulted),
      field<&Store::compact_log>("compact_log", defaulted),
      field<&Store::old_links>("old_links", omit_absent),
  });
  return s;
}

}  // namespace zenip::server

namespace zenip::server::store {

namespace {

// The keys whose absence means something else in a file than in a fresh store, with
// their places in the array form.
constexpr std::size_t read_tracking_place = 11;
constexpr std::size_t conversations_place = 12;
constexpr std::size_t compact_log_place = 13;
constexpr std::size_t old_links_place = 14;

bool present(const json::value& root, std::string_view key, std::size_t place) {
  if (const auto* object = root.if_object()) return object->contains(key);
  if (const auto* array = root.if_array()) return array->size() > place;
  return true;
}

}  // namespace

std::string write_store(const Store& store) {
  // A store changes little from one save to the next: room for the last file and a
  // little more spares the copies of growing the text tens of megabytes at a time.
  static std::atomic<std::size_t> last_size{0};
  std::string out;
  std::size_t expected = last_size.load(std::memory_order_relaxed);
  out.reserve(expected + expected / 8);
  record::write_pretty(out, store);
  last_size.store(out.size(), std::memory_order_relaxed);
  return out;
}

void settle_absent_keys(const json::value& root, Store& store) {
  if (!present(root, "read_tracking", read_tracking_place)) store.read_tracking = false;
  if (!present(root, "conversations", conversations_place)) store.conversations = false;
  if (!present(root, "compact_log", compact_log_place)) store.compact_log = false;
  if (!present(root, "old_links", old_links_place)) store.old_links.reset();
}

Store read_store(const json::value& root) {
  Store store = record::from_value<Store>(root);
  settle_absent_keys(root, store);
  return store;
}

}  // namespace zenip::server::store
