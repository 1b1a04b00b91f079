#include "server/store/layout.hpp"

#include <atomic>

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

}  // namespace zenip::server::store
