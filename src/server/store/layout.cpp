#include "server/store/layout.hpp"

namespace zenip::server::store {

std::string write_store(const Store& store) { return record::to_pretty(store); }

Store read_store(const json::value& root) { return record::from_value<Store>(root); }

}  // namespace zenip::server::store
