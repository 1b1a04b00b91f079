#include "server/documents/hand_edits.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "merge/merge.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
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

// The regions where `wanted` differs from `text`, `wanted`'s lines as `ours`.
std::vector<merge::Conflict> differing_regions(std::string_view wanted, std::string_view text) {
  const auto ours = merge::split_lines(wanted);
  const auto theirs = merge::split_lines(text);
  const merge::Alignment alignment = merge::match_lines(ours, theirs);
  std::vector<merge::Conflict> regions;
  merge::Conflict open;
  auto close = [&] {
    if (!open.ours.empty() || !open.theirs.empty()) regions.push_back(std::move(open));
    open = {};
  };
  std::size_t next = 0;  // the next line of `text` not yet placed
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (!alignment[i]) {
      open.ours += ours[i];
      continue;
    }
    for (; next < *alignment[i]; ++next) open.theirs += theirs[next];
    close();
    next = *alignment[i] + 1;
  }
  for (; next < theirs.size(); ++next) open.theirs += theirs[next];
  close();
  return regions;
}

// Why the server's writes do not go back into a file whose work tree moved on since.
std::string moved_work_tree(const std::optional<git::WorkTreeStamp>& then,
                            const std::optional<git::WorkTreeStamp>& now) {
  if (then && now && then->head != now->head)
    return "the repository's HEAD moved since zenip wrote the file (a checkout, a switch of branch or a commit): "
           "its earlier writes were not put back";
  if (then && now)
    return "the repository's index changed for the file since zenip wrote it (a checkout or a reset of the file): "
           "its earlier writes were not put back";
  return "the file's repository is not the one zenip wrote it in: its earlier writes were not put back";
}

struct MergedBack {
  std::vector<merge::Conflict> conflicts;
  bool written = false;
  std::optional<std::string> not_merged_back;
};

// The steps under the own-writes lock; none when nothing is to be announced.
std::optional<MergedBack> merge_back(ServerState& state, const std::filesystem::path& key) {
  std::lock_guard writing(state.features().own_writes.lock);
  auto& entries = state.features().own_writes.entries;
  auto found = entries.find(key);
  if (found == entries.end()) return std::nullopt;
  OwnFileChange& entry = found->second;
  if (own_write_is_stale(entry, clock::steady_now())) {
    entries.erase(found);
    return std::nullopt;
  }
  auto text = read_utf8_file(key);
  if (!text) return std::nullopt;
  if (*text == entry.last || (is_blank_text(*text) && !is_blank_text(entry.last)) || entry.texts.empty()) return std::nullopt;

  // The file as a checkout or a switch of branch left it is the other tree's text: the
  // server's writes, made in the tree it left, stay out of it.
  auto work_tree = state.features().own_writes.work_trees.of(key);
  const bool same_tree = work_tree == entry.work_tree;
  const std::size_t base = closest_base(entry.texts, *text);
  if (base + 1 == entry.texts.size()) {
    // The human edited the server's latest text: nothing was lost.
    entry.texts = {*text};
    entry.last = *text;
    entry.work_tree = std::move(work_tree);
    return std::nullopt;
  }
  auto merged = merge::merge_texts(entry.texts[base], entry.texts.back(), *text, true);
  if (!same_tree) {
    std::string why = moved_work_tree(entry.work_tree, work_tree);
    entry.texts = {*text};
    entry.last = *text;
    entry.work_tree = std::move(work_tree);
    if (merged.text == *text) return std::nullopt;
    return MergedBack{differing_regions(merged.text, *text), false, std::move(why)};
  }
  if (merged.text == *text) {
    entry.texts = {*text};
    entry.last = *text;
    if (merged.conflicts.empty()) return std::nullopt;
    return MergedBack{std::move(merged.conflicts), false, std::nullopt};
  }
  try {
    write_atomically(key, merged.text);
  } catch (const Error& error) {
    log::warn(hand_edits_target, "could not put the human's edits back into {}: {}", key.string(), error.message());
    return std::nullopt;
  }
  entry.texts.push_back(merged.text);
  entry.last = std::move(merged.text);
  return MergedBack{std::move(merged.conflicts), true, std::nullopt};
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
  const bool had_conflicts = !outcome->conflicts.empty() && !outcome->not_merged_back;
  commit_watcher_changes(state, documents_of_changed_file(state, key), key, outcome->conflicts, outcome->written,
                         had_conflicts, outcome->not_merged_back);
}

}  // namespace zenip::server
