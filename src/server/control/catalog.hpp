#pragma once
// The agent catalog: which agent tools this computer can drive (claude, opencode) and
// what can be chosen in each. Claude Code's choices are built in; opencode's models
// are asked from `opencode models --verbose`. The server keeps one copy in memory,
// refreshed by a background task every ten minutes; requests answer from that copy.
//
// Refreshes block (they run opencode): call them on the blocking pool. One runs at a
// time; one that waited while another completed does nothing.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/agents/control_results.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::control {

using ProductOption = model::ProductOption;
using Product = model::Product;

struct OpencodeModel {
  std::string id, name;
  std::vector<std::string> variants;  // sorted by bytes
};

inline constexpr std::chrono::seconds catalog_period{600};

// "Default" for default, "Extra High" for xhigh, else the first letter in upper case.
std::string option_label(std::string_view value);
ProductOption product_option(std::string_view value);

// Claude Code's built-in tables.
const std::vector<ProductOption>& claude_models();
const std::vector<ProductOption>& claude_efforts();
const std::vector<ProductOption>& permission_modes();  // the five, plan included

// Products of the installed tools ("claude" before "opencode"; codex has none).
std::vector<Product> agent_catalog(const std::vector<std::string>& installed, const std::vector<OpencodeModel>& models);
// The ids of claude, codex, opencode whose program is found, in that order.
std::vector<std::string> installed_agent_kinds();
// The blocks of `opencode models --verbose`: an id line, then its JSON object.
std::vector<OpencodeModel> parse_opencode_models(std::string_view output);

// The catalog as last gathered: one per server (its Features).
struct CatalogState {
  using Clock = std::chrono::steady_clock;
  std::shared_mutex lock;  // held only to copy or to replace all three
  std::vector<Product> products;
  std::vector<OpencodeModel> opencode_models;
  std::optional<Clock::time_point> refreshed_at;
  std::mutex refresh_lock;  // one refresh at a time
};

// One refresh (blocking).
void refresh_catalog(CatalogState& catalog);
// Refreshes once when the catalog was never loaded (blocking).
void ensure_catalog_loaded(CatalogState& catalog);

struct CatalogAnswer {
  std::vector<Product> products;
  bool ready = false;        // gathered at least once
  bool wants_refresh = false;  // never gathered, or the last gathering is ten minutes old
};
// What is known now, without waiting; the caller starts a refresh when it is wanted.
CatalogAnswer catalog_products(CatalogState& catalog);
std::vector<OpencodeModel> cached_opencode_models(CatalogState& catalog);

// The ten-minute task, its first refresh at once; ends with the server.
void start_catalog_task(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

}  // namespace zenip::server::control
