#include "server/store/layout.hpp"

#include <atomic>

#include "core/error.hpp"

namespace zenip::server::store {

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

Store read_store(const json::value& root) { return record::from_value<Store>(root); }

std::optional<Store> read_current_layout(std::string_view bytes) {
  // The text reader refuses a repeated key that the tree would collapse, and stops at
  // the first failure without the tree path's tolerance: either way the tree path
  // reads the file again and decides.
  try {
    Store store = record::from_text<Store>(bytes);
    if (store.conversations && store.compact_log) return store;
  } catch (const Error&) {
    // read through the tree
  }
  return std::nullopt;
}

}  // namespace zenip::server::store
