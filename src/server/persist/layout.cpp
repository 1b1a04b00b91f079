#include "server/persist/layout.hpp"

#include "core/error.hpp"

namespace zenip::server::persist {

const std::string& write_store(const Store& store) {
  // A store changes little from one save to the next: the last save's buffer, whose
  // pages are already the process's, holds the next one. A failed write leaves it empty.
  thread_local std::string out;
  out.clear();
  record::write_pretty(out, store);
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

}  // namespace zenip::server::persist
