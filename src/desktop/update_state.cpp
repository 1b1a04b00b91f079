/*
 * Holds the update state behind one lock, turns it into JSON, compares versions and decides at
 * load time whether to show what is new. Small files in the home folder carry that decision from
 * one run to the next: `write_update_record` notes which version is replacing which,
 * `load_updates` matches that note against the running version, and `dismiss_whats_new` deletes
 * it. Failed writes and removals of these files are ignored, so they cost at most a notice and do
 * not stop the app.
 */
#include "desktop/update_state.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/embedded.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "settings/home_files.hpp"

namespace zenip::desktop {
namespace {

// An absent text is written as null rather than left out, so readers find the key in every state.
void put_optional_text(json::object& out, std::string_view key, const std::optional<std::string>& text) {
  if (text) {
    out[key] = *text;
  } else {
    out[key] = nullptr;
  }
}

json::object state_object(const UpdateState& state) {
  json::object out;
  out["phase"] = state.phase;
  out["installed"] = state.installed;
  put_optional_text(out, "version", state.version);
  out["changelog"] = sorted_keys(state.changelog);
  put_optional_text(out, "notes", state.notes);
  out["downloaded"] = state.downloaded;
  if (state.total) {
    out["total"] = *state.total;
  } else {
    out["total"] = nullptr;
  }
  put_optional_text(out, "error", state.error);
  out["whats_new"] = state.whats_new ? sorted_keys(*state.whats_new) : json::value(nullptr);
  return out;
}

// Gives one to three numbers; whatever follows the third is ignored, and a piece that is no number
// or overflows counts as 0. "1.4.0-rc.1" gives 1, 4, 0, "2.x.1" gives 2, 0, 1, and an empty
// version gives a single 0.
std::vector<std::uint64_t> version_pieces(std::string_view version) {
  std::vector<std::uint64_t> pieces;
  std::size_t start = 0;
  while (pieces.size() < 3) {
    std::size_t end = version.find_first_of(".-+", start);
    std::string_view piece = version.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint64_t number = 0;
    auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    if (error != std::errc() || stop != piece.data() + piece.size()) number = 0;
    pieces.push_back(number);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

// A missing, blank or non-UTF-8 file all mean that the previous version is unknown.
std::optional<std::string> read_previous_version(const std::filesystem::path& home) {
  auto text = fs::read_file_if_exists(home / settings::home_files::app_version);
  if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
  std::string trimmed(text::trim(*text));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

json::value read_pending_record(const std::filesystem::path& home) {
  try {
    auto text = fs::read_file_if_exists(home / settings::home_files::app_update);
    // A missing file and, through the catch below, an unreadable or malformed one give null, which
    // the caller treats as no record.
    return text ? json::parse(*text) : json::value(nullptr);
  } catch (...) {
    return nullptr;
  }
}


json::value fill_whats_new_changelog(json::value whats_new, const json::value& all) {
  json::object& object = whats_new.as_object();
  const json::value* changelog = object.if_contains("changelog");
  // A non-empty list in the record is kept, as it belongs to that very update; otherwise the whole
  // changelog passed in stands in. `whats_new` must be an object.
  if (changelog && changelog->is_array() && !changelog->get_array().empty()) return whats_new;
  object["changelog"] = all;
  return whats_new;
}

// The greatest release version below `running` in the changelog, if any.
std::optional<std::string> newest_before(const json::value& all, std::string_view running) {
  // `all` must be an array, which the caller checks. The releases may be in any order: running
  // 1.3.0 with 1.1.0, 1.3.0 and 1.2.0 listed gives 1.2.0. Entries without a text version are
  // skipped.
  std::optional<std::string> best;
  for (const json::value& release : all.get_array()) {
    const json::object* object = release.if_object();
    const json::value* version = object ? object->if_contains("version") : nullptr;
    if (version == nullptr || !version->is_string()) continue;
    std::string_view text = version->get_string();
    if (compare_versions(text, running) >= 0) continue;
    if (!best || compare_versions(text, *best) > 0) best = std::string(text);
  }
  return best;
}

std::optional<json::value> decide_whats_new(std::string_view version, const std::filesystem::path& home,
                                            const json::value& all) {
  std::optional<std::string> previous = read_previous_version(home);
  json::value pending = read_pending_record(home);
  std::error_code error;
  bool started = fs::exists(home / settings::home_files::app_started, error);
  if (const json::object* object = pending.if_object()) {
    const json::value* to = object->if_contains("version");
    const json::value* from = object->if_contains("from");
    // The record counts only when its version is exactly the running one, so a note about 1.5.0 is
    // passed over while 1.4.0 still runs. As `load_updates` writes a match back, the notice
    // returns at each start of that version until it is dismissed.
    if (to && to->is_string() && to->get_string() == version && from && from->is_string()) {
      return fill_whats_new_changelog(pending, all);
    }
  }
  if (!previous) {
    // With no previous version on file, the `app_started` file decides: without it nothing is
    // shown, with it the newest listed release below the running one stands in as the previous
    // version.
    if (!started || !all.is_array() || all.get_array().empty()) return std::nullopt;
    previous = newest_before(all, version);
    if (!previous) return std::nullopt;
  }
  // The same version again or a step back shows nothing. Since suffixes are not compared, going
  // from 1.4.0-rc.1 to 1.4.0 shows nothing either.
  if (compare_versions(version, *previous) <= 0) return std::nullopt;
  // The empty list is a placeholder that the next call replaces with the full changelog.
  json::object fresh{{"from", *previous}, {"version", std::string(version)}, {"changelog", json::array()}};
  return fill_whats_new_changelog(fresh, all);
}

void write_small_file(const std::filesystem::path& path, std::string_view bytes) {
  try {
    fs::write_file_atomic(path, bytes);
  } catch (...) {
  }
}

}  // namespace

// Sorts keys at every depth so that the output does not depend on the order of insertion; arrays
// keep their order. The collected keys are views into `value`, which outlives them.
json::value sorted_keys(const json::value& value) {
  if (const json::array* array = value.if_array()) {
    json::array out;
    for (const json::value& item : *array) out.push_back(sorted_keys(item));
    return out;
  }
  const json::object* object = value.if_object();
  if (object == nullptr) return value;
  std::vector<std::string_view> keys;
  for (const auto& member : *object) keys.push_back(member.key());
  std::sort(keys.begin(), keys.end());
  json::object out;
  for (std::string_view key : keys) out[key] = sorted_keys(object->at(key));
  return out;
}

// The top-level keys keep the order in which `state_object` adds them; only the changelog and
// what's-new parts inside are sorted. `update_state_to_value` sorts the top level as well.
std::string update_state_to_json(const UpdateState& state) { return json::to_compact(state_object(state)); }

json::value update_state_to_value(const UpdateState& state) { return sorted_keys(state_object(state)); }

int compare_versions(std::string_view a, std::string_view b) {
  std::vector<std::uint64_t> first = version_pieces(a);
  std::vector<std::uint64_t> second = version_pieces(b);
  for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
    if (first[i] != second[i]) return first[i] < second[i] ? -1 : 1;
  }
  // When all shared pieces match, the version with fewer pieces is the lower one: "1.2" is below
  // "1.2.0", though above "1.1.9".
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}

UpdateState Updates::read() const {
  std::lock_guard guard(lock_);
  return state_;
}

std::optional<PendingUpdate> Updates::pending() const {
  std::lock_guard guard(lock_);
  return pending_;
}

UpdateState Updates::change(const std::function<void(UpdateState&, std::optional<PendingUpdate>&)>& edit) {
  std::lock_guard guard(lock_);
  // Runs under the lock, so `edit` must not call `read`, `pending` or `change` on the same object.
  // The copy returned is the state right after this edit, with no other change in between.
  edit(state_, pending_);
  return state_;
}

UpdateState load_updates(std::string_view version, const std::optional<std::filesystem::path>& home,
                         std::string_view changelog_text) {
  json::value all = json::parse_or_null(changelog_text);
  // Text that is no JSON list becomes an empty list, so the code below can rely on an array.
  if (!all.is_array()) all = json::array();
  std::optional<json::value> whats_new;
  if (home) {
    // Must run before the version file is rewritten below; otherwise the previous version would
    // already equal the running one and an upgrade would go unnoticed.
    whats_new = decide_whats_new(version, *home, all);
    if (whats_new) {
      write_small_file(*home / settings::home_files::app_update, json::to_compact(sorted_keys(*whats_new)));
    } else {
      std::error_code ignored;
      // Clears a record that no longer applies, such as one naming another version.
      fs::remove(*home / settings::home_files::app_update, ignored);
    }
    write_small_file(*home / settings::home_files::app_version, version);
  }
  UpdateState state;
  state.installed = std::string(version);
  state.whats_new = whats_new;
  if (whats_new) {
    // With a notice to show, the state carries the notice's own changelog instead of the full one.
    const json::value* changelog = whats_new->as_object().if_contains("changelog");
    state.changelog = changelog ? *changelog : json::value(nullptr);
  } else {
    state.changelog = all;
  }
  return state;
}

void write_update_record(const Updates& updates) {
  if (!updates.home()) return;
  // One snapshot supplies all three fields, so they describe the same moment even if another
  // thread changes the state meanwhile.
  UpdateState state = updates.read();
  json::object record;
  record["changelog"] = state.changelog;
  // The version installed now is the "from" of the next start: with 1.4.0 installed and 1.5.0
  // offered, the first start as 1.5.0 finds its notice here. A null version matches no start.
  record["from"] = state.installed;
  record["version"] = state.version ? json::value(*state.version) : json::value(nullptr);
  write_small_file(*updates.home() / settings::home_files::app_update, json::to_compact(sorted_keys(record)));
}

UpdateState dismiss_whats_new(Updates& updates) {
  if (updates.home()) {
    std::error_code ignored;
    // If the removal fails, the notice is gone for this run but comes back at the next start of
    // the same version.
    fs::remove(*updates.home() / settings::home_files::app_update, ignored);
  }
  return updates.change([](UpdateState& state, auto&) { state.whats_new.reset(); });
}

// Without the embedded file the text is an empty JSON list, which `load_updates` reads as no
// releases.
std::string_view embedded_changelog() { return data::find_embedded("app/changelog.json").value_or("[]"); }

}  // namespace zenip::desktop
