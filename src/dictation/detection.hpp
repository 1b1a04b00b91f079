#pragma once
// Telling a pasted text apart: a speech-to-text transcript (so the page offers the
// clean-up) or typed text. The human's recent Superwhisper recordings are asked
// first; failing those, Jev rates the paste when the settings allow it. Never fails:
// every way that gives no judgement answers "no transcript" and says why.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace zenip::dictation {

struct DetectResult {
  bool dictation = false;
  std::string via;  // "off", "history", "none" or "jev"
  std::optional<double> score;  // only with "jev"
  bool operator==(const DetectResult&) const = default;
};

struct RecentRecording {
  std::vector<std::string> texts;  // result, llmResult, rawResult: those that are strings
  std::chrono::nanoseconds age{};  // zero for a time in the future
};

// The three newest recordings of the folder (by a folder name of decimal seconds,
// else the modification time), newest first; one whose meta.json does not read is
// dropped but uses up its place. Never fails.
std::vector<RecentRecording> recent_recordings(const std::filesystem::path& folder);

// White space runs made one blank, trimmed, fully lower-cased.
std::string normalize_transcript_text(std::string_view text);
// Equal when normalised, or one holds the other and the held one is at least 20 bytes.
bool transcript_matches(const RecentRecording& recording, std::string_view pasted);

// The request that asks Jev whether the paste is a transcript.
json::value detect_request(std::string_view pasted, const std::vector<RecentRecording>& recordings);

// Blocks (the Jev call).
DetectResult detect_dictation(std::string_view pasted);

}  // namespace zenip::dictation
