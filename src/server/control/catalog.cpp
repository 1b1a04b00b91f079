/*
 * Finds which agent programs are installed and turns them into the products a client can choose
 * from. A refresh looks for the programs, runs opencode for its models when it is found, builds
 * the products and then replaces the stored copy as a whole. Two locks share the work:
 * `refresh_lock` lets one refresh run at a time, while `lock` guards the stored fields, so readers
 * still get the old copy during the slow part. The background loop, a request that waits for a
 * first load and a request that finds the copy old all end in the same refresh.
 */
#include "server/control/catalog.hpp"

#include <algorithm>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "core/env.hpp"
#include "core/env_setting.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "integrations/find_program.hpp"
#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/async/signal.hpp"

namespace zenip::server::control {
namespace {

using Clock = CatalogState::Clock;

std::vector<ProductOption> options(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::vector<ProductOption> out;
  for (auto [id, label] : rows) out.push_back({id, label});
  return out;
}

// ZENIP_OPENCODE_MS: digits with an optional "+"; anything else gives 15 seconds.
std::chrono::milliseconds opencode_time_limit() {
  constexpr std::chrono::milliseconds fallback{15'000};
  const auto ms = env_number("ZENIP_OPENCODE_MS");
  return ms && *ms >= 0 ? std::chrono::milliseconds(*ms) : fallback;
}

// A run that cannot start, fails or passes its time limit gives an empty list, the same as a run
// that lists nothing.
std::vector<OpencodeModel> read_opencode_models() {
  process::Command command;
  command.argv = {"opencode", "models", "--verbose"};
  command.stdin_mode = process::Stdin::null;
  command.stderr_mode = process::Output::null;
  command.timeout = opencode_time_limit();
  try {
    process::Result result = process::run(command);  // past the limit: its process group is killed
    if (!result.success()) return {};
    return parse_opencode_models(text::from_utf8_lossy(result.stdout_text));
  } catch (const std::exception&) {
    return {};  // not startable
  }
}

OpencodeModel model_from_block(std::string id, const std::string& block) {
  // The id doubles as the name, so a block without usable JSON still yields a model that can be
  // chosen.
  OpencodeModel model{id, id, {}};
  json::value value;
  try {
    value = json::parse(block);
  } catch (const std::exception&) {
    return model;
  }
  if (!value.is_object()) return model;
  const json::object& object = value.get_object();
  if (const auto* name = object.if_contains("name"); name && name->is_string()) model.name = name->get_string();
  if (const auto* variants = object.if_contains("variants"); variants && variants->is_object()) {
    for (const auto& member : variants->get_object()) model.variants.emplace_back(member.key());
    std::sort(model.variants.begin(), model.variants.end());
  }
  return model;
}

// The coroutine holds its own `state`, which keeps the catalog referenced by `refresh` alive;
// `runtime` is only a reference and must outlive the task.
async::Task<void> catalog_loop(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  using namespace boost::asio::experimental::awaitable_operators;
  std::function<void()> refresh = [&catalog = state->features().agent_catalog] { refresh_catalog(catalog); };
  for (;;) {
    auto refreshing = runtime.run_blocking(refresh);
    co_await std::move(refreshing);
    auto sleeping = async::sleep_for(catalog_period);
    auto stopping = state->shutdown->wait();
    // The first of the two to finish ends the wait: index 0 is the sleep, index 1 the shutdown.
    // The sleep begins after the refresh has ended, so a refresh of 5 seconds puts 605 between two
    // starts.
    auto woken = co_await (std::move(sleeping) || std::move(stopping));
    if (woken.index() == 1) co_return;
  }
}

}  // namespace

std::string option_label(std::string_view value) {
  if (value == "default") return "Default";
  if (value == "xhigh") return "Extra High";
  return text::unicode_upper_first(value);
}

ProductOption product_option(std::string_view value) { return {std::string(value), option_label(value)}; }

// These labels are also used to find a model's row in Claude Code's `/model` menu, where the row's
// name must equal the label exactly. A label that differs makes the menu walk fail and the switch
// fall back to a restart.
const std::vector<ProductOption>& claude_models() {
  static const auto rows = options({{"opus", "Opus 5.5"}, {"sonnet", "Sonnet 5.5"}, {"fable", "Fable 5.1"},
                                    {"haiku", "Haiku 5.5"}});
  return rows;
}

const std::vector<ProductOption>& claude_efforts() {
  static const std::vector<ProductOption> rows = [] {
    std::vector<ProductOption> out;
    for (auto id : {"low", "medium", "high", "xhigh", "max"}) out.push_back(product_option(id));
    return out;
  }();
  return rows;
}

// `restart_arguments` translates these ids into Claude Code's own mode names, and an id it does
// not know becomes `manual`; a new id needs a case there too.
const std::vector<ProductOption>& permission_modes() {
  static const auto rows = options({{"supervised", "Supervised"}, {"edits", "Auto-accept edits"}, {"auto", "Auto"},
                                    {"plan", "Plan"}, {"full", "Full access"}});
  return rows;
}

std::vector<Product> agent_catalog(const std::vector<std::string>& installed,
                                   const std::vector<OpencodeModel>& models) {
  auto has = [&](std::string_view id) { return std::find(installed.begin(), installed.end(), id) != installed.end(); };
  std::vector<Product> products;
  if (has("claude")) products.push_back({"claude", "Claude Code", claude_models(), claude_efforts(), permission_modes()});
  if (has("opencode")) {
    // opencode gets the single effort `default` and no permission modes; the variants of its
    // models are not part of the product.
    Product opencode{"opencode", "opencode", {}, {product_option("default")}, {}};
    for (const auto& model : models) opencode.models.push_back({model.id, model.name});
    products.push_back(std::move(opencode));
  }
  return products;
}

std::vector<std::string> installed_agent_kinds() {
  std::vector<std::string> kinds;
  for (auto id : {"claude", "codex", "opencode"}) {
    if (integrations::agent_search_path(id)) kinds.emplace_back(id);
  }
  return kinds;
}

std::vector<OpencodeModel> parse_opencode_models(std::string_view output) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    // With a carriage return left on, a closing line would not equal "}" and the block would run
    // on into the next model.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  std::vector<OpencodeModel> models;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ' ' || line[0] == '{' || line[0] == '}') continue;
    std::string block;
    std::size_t j = i + 1;
    for (; j < lines.size(); ++j) {
      block += lines[j] + "\n";
      // Only a brace alone at the start of a line ends the block; the braces of nested objects are
      // indented and so do not match.
      if (lines[j] == "}") break;
    }
    models.push_back(model_from_block(std::string(text::trim(line)), block));
    i = j;
  }
  return models;
}

void refresh_catalog(CatalogState& state) {
  // Taken before waiting for `refresh_lock`, so that a refresh completed during the wait counts as
  // new enough. A call made at second 12 that gets the lock after another refresh finished at
  // second 15 returns at once; a time taken after the lock would make it gather again.
  const Clock::time_point started = clock::steady_now();
  std::lock_guard refreshing(state.refresh_lock);
  {
    std::shared_lock read(state.lock);
    if (state.refreshed_at && *state.refreshed_at >= started) return;  // another one completed meanwhile
  }
  const std::vector<std::string> kinds = installed_agent_kinds();
  std::vector<OpencodeModel> models;
  if (std::find(kinds.begin(), kinds.end(), "opencode") != kinds.end()) models = read_opencode_models();
  std::vector<Product> products = agent_catalog(kinds, models);
  // Taken only once the slow work is done. The three fields change under one lock, so a reader
  // never sees new products beside old models.
  std::unique_lock write(state.lock);
  state.products = std::move(products);
  state.opencode_models = std::move(models);
  state.refreshed_at = clock::steady_now();
}

void ensure_catalog_loaded(CatalogState& state) {
  {
    std::shared_lock read(state.lock);
    // The shared lock has to be released before `refresh_catalog`, which takes the same lock
    // exclusively and would otherwise deadlock. Two first callers may both get past this check;
    // the second then finds the first one's result.
    if (state.refreshed_at) return;
  }
  refresh_catalog(state);
}

CatalogAnswer catalog_products(CatalogState& state) {
  std::shared_lock read(state.lock);
  // Before the first refresh the programs are looked up on the spot, but opencode is not run, so
  // it appears without models and the answer is marked as not ready.
  if (!state.refreshed_at) return {agent_catalog(installed_agent_kinds(), {}), false, true};
  return {state.products, true, clock::steady_now() - *state.refreshed_at >= catalog_period};
}

std::vector<OpencodeModel> cached_opencode_models(CatalogState& state) {
  std::shared_lock read(state.lock);
  // Returns a copy made under the lock, so callers can go through it while a refresh replaces the
  // original.
  return state.opencode_models;
}

void start_catalog_task(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  runtime.spawn(catalog_loop(state, runtime), "the agent catalog");
}

}  // namespace zenip::server::control
