/*
 * Reads the whole file and folds a missing file, a read that throws Error and bytes that are not
 * UTF-8 into one empty result.
 */
#include "dictation/readable_text.hpp"

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::dictation {

std::optional<std::string> readable_text(const std::filesystem::path& file) {
  try {
    auto bytes = fs::read_file_if_exists(file);
    if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
    return bytes;
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace zenip::dictation
