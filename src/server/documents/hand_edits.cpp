#include "server/documents/hand_edits.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "merge/merge.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view hand_edits_target = "zenip::server::state";

bool is_blank_text(std::string_view text) { return text::trim(text).empty(); }

// The oldest version the text can have started from: the last version (from the
// second on) whose first line new to the chain occurs in the text.
std::size_t oldest_possible_base(const std::vector<std::string>& versions, std::string_view text) {
  const auto text_lines = merge::split_lines(text);
  const std::unordered_set<std::string_view> in_text(text_lines.begin(), text_lines.end());
  std::unordered_set<std::string_view> seen;
  std::size_t lower = 0;
  for (std::size_t n = 0; n < versions.size(); ++n) {
    const auto lines = merge::split_lines(versions[n]);
    if (n > 0) {
      for (auto line : lines) {
        if (seen.contains(line)) continue;
        if (in_text.contains(line)) {
          lower = n;
          break;
        }
      }
    }
    seen.insert(lines.begin(), lines.end());
  }
  return lower;
}

// The version closest to the text from the lower bound on; the newer on equal distance.
std::size_t closest_base(const std::vector<std::string>& versions, std::string_view text) {
  std::size_t best = oldest_possible_base(versions, text);
  std::size_t best_distance = line_distance(versions[best], text);
  for (std::size_t n = best + 1; n < versions.size(); ++n) {
    const std::size_t distance = line_distance(versions[n], text);
    if (distance <= best_distance) {
      best = n;
      best_distance = distance;
    }
  }
  return best;
}

struct MergedBack {
  std::vector<merge::Conflict> conflicts;
  bool written = false;
};

// The steps under the own-writes lock; none when nothing is to be announced.
std::optional<MergedBack> merge_back(ServerState& state, const std::filesystem::path& key) {
  std::lock_guard writing(state.own_writes.lock);
  auto& entries = state.own_writes.entries;
  auto found = entries.find(key);
  if (found == entries.end()) return std::nullopt;
  OwnFileChange& entry = found->second;
  if (own_write_is_stale(entry, OwnWriteClock::now())) {
    entries.erase(found);
    return std::nullopt;
  }
  auto text = read_utf8_file(key);
  if (!text) return std::nullopt;
  if (*text == entry.last || (is_blank_text(*text) && !is_blank_text(entry.last)) || entry.texts.empty()) return std::nullopt;

  const std::size_t base = closest_base(entry.texts, *text);
  if (base + 1 == entry.texts.size()) {
    // The human edited the server's latest text: nothing was lost.
    entry.texts = {*text};
    entry.last = *text;
    return std::nullopt;
  }
  auto merged = merge::merge_texts(entry.texts[base], entry.texts.back(), *text, true);
  if (merged.text == *text) {
    entry.texts = {*text};
    entry.last = *text;
    if (merged.conflicts.empty()) return std::nullopt;
    return MergedBack{std::move(merged.conflicts), false};
  }
  try {
    write_atomically(key, merged.text);
  } catch (const Error& error) {
    log::warn(hand_edits_target, "could not put the human's edits back into {}: {}", key.string(), error.message());
    return std::nullopt;
  }
  entry.texts.push_back(merged.text);
  entry.last = std::move(merged.text);
  return MergedBack{std::move(merged.conflicts), true};
}

}  // namespace

std::size_t line_distance(std::string_view a, std::string_view b) {
  const auto a_lines = merge::split_lines(a);
  const auto b_lines = merge::split_lines(b);
  std::size_t matched = 0;
  for (const auto& pair : merge::match_lines(a_lines, b_lines)) {
    if (pair) ++matched;
  }
  return a_lines.size() + b_lines.size() - 2 * matched;
}

void restore_human_edits(ServerState& state, const std::filesystem::path& path) {
  const auto key = own_file_key(path);
  auto outcome = merge_back(state, key);
  if (!outcome) return;
  const bool had_conflicts = !outcome->conflicts.empty();
  commit_watcher_changes(state, documents_of_changed_file(state, key), key, outcome->conflicts, outcome->written,
                         had_conflicts);
}

}  // namespace zenip::server
