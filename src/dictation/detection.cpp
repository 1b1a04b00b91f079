/*
 * Judges a paste in steps: first the settings, then a text comparison with recordings on disk, and
 * last a question to Jev. detect_dictation stops at the first step that decides, and it turns to
 * Jev only when one of the recordings it read is less than two minutes old. The folders are sorted
 * by time before a meta.json is opened, so a long history still means reading three of them at
 * most. The recordings read for the comparison also serve the freshness test and go into the
 * request as examples.
 */
#include "dictation/detection.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/unicode_case.hpp"
#include "dictation/dictation_agents.hpp"
#include "dictation/jev_client.hpp"
#include "format/chars.hpp"
#include "settings/settings.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr std::size_t recordings_read = 3;
constexpr std::chrono::seconds fresh_recording{120};
constexpr double transcript_score = 0.7;

struct Entry {
  stdfs::path folder;
  Clock::time_point time;
};

// A folder named by decimal seconds since the epoch ("+" allowed first).
std::optional<Clock::time_point> time_of_name(const std::string& name) {
  std::string_view digits = name;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::int64_t seconds = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Keeps the result countable in 64-bit nanoseconds, which hold 9223372036 whole seconds. A
    // value up to 922337202 may take one more digit and reaches 9223372029 at most; a larger one
    // makes the name no time, and the caller falls back to the modification time.
    if (seconds > (std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 9) / 10) return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return Clock::time_point(std::chrono::seconds(seconds));
}

std::optional<Clock::time_point> modified_time(const stdfs::path& folder) {
  struct stat info {};
  if (os::stat(folder.c_str(), &info) != 0) return std::nullopt;
  auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  // The cast is needed because the system clock's tick may be coarser than a nanosecond.
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

std::vector<Entry> recording_entries(const stdfs::path& folder) {
  std::vector<Entry> entries;
  std::error_code ec;
  for (const auto& listed : fs::folder_entries(folder, ec)) {
    const stdfs::path& path = listed.path();
    std::error_code meta_ec;
    // Folders without a meta.json drop out before the sort, so they do not use up one of the three
    // places.
    if (!fs::is_regular_file(path / "meta.json", meta_ec)) continue;
    auto time = time_of_name(path.filename().string());
    if (!time) time = modified_time(path);
    if (!time) continue;
    entries.push_back({path, *time});
  }
  // Stable, so recordings of the same second keep the order of the listing.
  std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) { return a.time > b.time; });
  return entries;
}

// Valid JSON without any of the three texts still gives a recording. It can match no paste, but
// its age counts in the freshness test of detect_dictation.
std::optional<RecentRecording> read_recording(const Entry& entry) {
  auto text = fs::read_regular_file(entry.folder / "meta.json");
  if (!text) return std::nullopt;
  json::value meta;
  try {
    meta = json::parse(*text);
  } catch (const Error&) {
    return std::nullopt;
  }
  RecentRecording recording;
  if (const auto* object = meta.if_object()) {
    // The order matters: detect_request sends only the first text found, so "result" goes before
    // "llmResult" and "rawResult".
    for (std::string_view member : {"result", "llmResult", "rawResult"}) {
      if (const auto* value = object->if_contains(member); value && value->is_string()) {
        recording.texts.emplace_back(value->get_string());
      }
    }
  }
  auto age = clock::system_now() - entry.time;
  // A start time ahead of the clock gives age zero, which counts as fresh.
  recording.age = age.count() > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(age)
                                   : std::chrono::nanoseconds::zero();
  return recording;
}

// An unset `detect` allows the call; only an explicit false forbids it. `enabled` must be true in
// normal operation but is not looked at while the transition is pending, when even a missing jev
// section allows the call.
bool jev_allowed() {
  auto config = settings::load_config_or_default();
  const auto& jev = config.jev;
  bool detect_not_off = !jev || jev->detect != false;
  if (transition_pending()) return !jev || detect_not_off;
  return jev && jev->enabled == true && detect_not_off;
}

DetectResult ask_jev(std::string_view pasted, const std::vector<RecentRecording>& recordings) {
  DetectResult none{false, "none", std::nullopt};
  if (!jev_allowed()) return none;
  auto key = jev_key();
  if (!key) return none;
  try {
    auto answers = call_jev(*key, detect_request(pasted, recordings));
    auto score = jev_number_answer(answers, "dictation");
    // Caught just below, so an answer without a score ends like a failed call: a warning and
    // "none".
    if (!score) throw Error("Jev gave no answer to the question");
    // A score equal to the threshold counts as a transcript. A lower one still reports "jev" with
    // its score, which tells a judged no from a missing judgement.
    return DetectResult{*score >= transcript_score, "jev", *score};
  } catch (const Error& error) {
    log::warn("zenip::server::dictation", "jev could not judge a paste: {}", error.message());
    return none;
  }
}

}  // namespace

std::vector<RecentRecording> recent_recordings(const stdfs::path& folder) {
  std::vector<RecentRecording> recordings;
  auto entries = recording_entries(folder);
  for (std::size_t i = 0; i < entries.size() && i < recordings_read; ++i) {
    if (auto recording = read_recording(entries[i])) recordings.push_back(std::move(*recording));
  }
  return recordings;
}

std::string normalize_transcript_text(std::string_view text) {
  return text::unicode_lower(format::collapse_white_space(text));
}

// Sizes are taken after normalising, in bytes, so an umlaut counts as two. The pasted word "ok"
// matches a recording that says just "ok", but not a long one that contains it; without the
// 20-byte floor, short everyday words would match almost any recording.
bool transcript_matches(const RecentRecording& recording, std::string_view pasted) {
  std::string p = normalize_transcript_text(pasted);
  if (p.empty()) return false;
  for (const auto& raw : recording.texts) {
    std::string t = normalize_transcript_text(raw);
    if (t.empty()) continue;
    if (t == p || (p.size() >= 20 && t.find(p) != std::string::npos) ||
        (t.size() >= 20 && p.find(t) != std::string::npos)) {
      return true;
    }
  }
  return false;
}

json::value detect_request(std::string_view pasted, const std::vector<RecentRecording>& recordings) {
  json::array recent;
  for (const auto& recording : recordings) {
    if (!recording.texts.empty()) recent.emplace_back(recording.texts.front());
  }
  json::object question;
  question["type"] = "noul";
  question["instructions"] =
      "Is `pasted` a speech-to-text transcript, such as one of `recent_transcripts` or an edited part of one, "
      "rather than text that was typed or copied from elsewhere?";
  json::object request;
  request["model"] = "jev-latest";
  request["state"] = json::object{{"pasted", pasted}, {"recent_transcripts", std::move(recent)}};
  // ask_jev reads the score under this same name, "dictation"; the two must change together.
  request["question"] = json::object{{"dictation", std::move(question)}};
  return request;
}

DetectResult detect_dictation(std::string_view pasted) {
  if (!cleanup_agent_choice()) return {false, "off", std::nullopt};
  std::vector<RecentRecording> recordings;
  if (auto folder = superwhisper_recordings_dir()) recordings = recent_recordings(*folder);
  // Age plays no part here: a match with any of the recordings read decides, however old it is.
  for (const auto& recording : recordings) {
    if (transcript_matches(recording, pasted)) return {true, "history", std::nullopt};
  }
  // An age of 119.9 s is cast to 119 and is fresh, 120 s is not. Without recordings this is false,
  // so Jev is not asked.
  bool fresh = std::ranges::any_of(recordings, [](const RecentRecording& r) {
    return std::chrono::duration_cast<std::chrono::seconds>(r.age) < fresh_recording;
  });
  if (!fresh) return {false, "none", std::nullopt};
  return ask_jev(pasted, recordings);
}

}  // namespace zenip::dictation
