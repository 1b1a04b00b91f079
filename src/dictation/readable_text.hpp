#pragma once
// The dictation's own files (rules, word lists) are the user's to edit: one that is
// missing, unreadable or not UTF-8 counts as none, never as a failure.
#include <filesystem>
#include <optional>
#include <string>

namespace zenip::dictation {

// The file's text; none when it is missing, cannot be read or is not valid UTF-8.
std::optional<std::string> readable_text(const std::filesystem::path& file);

}  // namespace zenip::dictation
