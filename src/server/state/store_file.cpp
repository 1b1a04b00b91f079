#include "server/state/store_file.hpp"

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"

namespace zenip::server {

std::string write_store(const Store& store) { return record::to_pretty(store); }

Store load_store(const std::filesystem::path& path) {
  auto bytes = fs::read_file_if_exists(path);
  if (!bytes) return empty_store();
  // The records are read from the parsed file, never from its text: a key written twice
  // reaches them once, with its later value.
  json::value parsed = with_context("parsing " + path.string(), [&] { return json::parse(*bytes); });
  return with_context("reading " + path.string(), [&] { return record::from_value<Store>(parsed); });
}

void write_store_file(const std::filesystem::path& path, const std::string& text) {
  fs::write_file_atomic(path, text, 0600);
}

}  // namespace zenip::server
