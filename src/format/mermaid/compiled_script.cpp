/*
 * Stores the engine's compiled form of a script in the cache and reads it back. The file's name
 * comes from a hash of the packed script, and its header holds a checksum of the compiled bytes,
 * so one ties it to its source and the other detects damage. Reading and writing must agree on
 * that header layout. File errors end in an empty result or a debug message, so that the caller
 * can go on with the source.
 */
#include "format/mermaid/compiled_script.hpp"

#include <cstring>
#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/siphash.hpp"
#include "core/text.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::format::mermaid {
namespace {

constexpr std::string_view file_prefix = "mermaid-";
constexpr std::string_view file_extension = ".bin";
// The first line; then the payload's checksum (16 hex digits) and a line break.
constexpr std::string_view magic = "zenip compiled script 1\n";
// 24 + 16 + 1 = 41 bytes, so the payload starts at offset 41.
constexpr std::size_t header_bytes = magic.size() + 16 + 1;

}  // namespace

// None when the home folder cannot be determined; the caller then neither reads nor keeps a
// compiled form.
std::optional<std::filesystem::path> compiled_script_path(std::string_view packed) {
  try {
    return settings::home_folder() / settings::home_files::cache / "scripts" /
           (std::string(file_prefix) + text::hex16(text::siphash13(packed)) + std::string(file_extension));
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::string> read_compiled_script(const std::filesystem::path& path) {
  std::optional<std::string> file;
  try {
    file = fs::read_regular_file(path);
  } catch (const Error& error) {
    log::debug("zenip::mermaid", "the compiled parser is not read: {}", error.what());
    return std::nullopt;
  }
  // The size test comes first so that the later index and substring stay within the file. It also
  // turns away a header with no payload.
  if (!file || file->size() <= header_bytes || !std::string_view(*file).starts_with(magic) ||
      (*file)[header_bytes - 1] != '\n')
    return std::nullopt;
  std::string_view payload = std::string_view(*file).substr(header_bytes);
  if (std::string_view(*file).substr(magic.size(), 16) != text::hex16(text::siphash13(payload))) return std::nullopt;
  file->erase(0, header_bytes);
  return file;
}

void keep_compiled_script(const std::filesystem::path& path, std::string_view compiled) {
  try {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::string file(magic);
    file += text::hex16(text::siphash13(compiled));
    file += '\n';
    file += compiled;
    // Not flushed: a form cut short by a crash fails its checksum and is made again.
    fs::ReplaceOptions options;
    // Only the owner may read or write the file.
    options.mode = 0600;
    options.flush = false;
    if (auto failed = fs::replace_file(path, file, options)) {
      log::debug("zenip::mermaid", "the compiled parser is not kept: {}", std::strerror(failed->error_number));
      return;
    }
    // The forms of earlier bundles are of no further use.
    for (const auto& entry : fs::folder_entries(path.parent_path(), ignored)) {
      // Reached only once the new file is in place. Prefix and extension must both match, so other
      // files in the folder stay.
      const std::string name = entry.path().filename().string();
      if (entry.path() != path && name.starts_with(file_prefix) && name.ends_with(file_extension))
        fs::remove(entry.path(), ignored);
    }
  } catch (const std::exception& error) {
    log::debug("zenip::mermaid", "the compiled parser is not kept: {}", error.what());
  }
}

}  // namespace zenip::format::mermaid
