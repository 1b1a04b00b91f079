/*
 * Loads a pulled file's data from its folder and shares the result through a cache keyed by file
 * key. load_figma_settings compares the current stamps with the cached ones and reads the files
 * only when they differ. The variables are required, so their failure ends the load, whereas
 * settings and text styles are added afterwards and at worst leave a warning in the record.
 */
#include "figma/loader.hpp"

#include <sys/stat.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "integrations/figma_url.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::figma {
namespace {

namespace stdfs = std::filesystem;

std::int64_t stamp_of(const stdfs::path& path) {
  struct stat info{};
  // A missing file has the stamp 0, so creating or deleting one of the files also changes the
  // stamps and causes a fresh load.
  if (os::stat(path.c_str(), &info) != 0) return 0;
  // The seconds are widened to 64 bits before the multiplication, which would overflow 32 bits.
  return std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The file as UTF-8 text; nothing when it is missing, unreadable, no regular file or
// not UTF-8.
std::optional<std::string> read_utf8(const stdfs::path& path) {
  auto bytes = fs::read_regular_file(path);
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

std::expected<FigmaFile, std::string> read_variables_file(std::string_view key, const stdfs::path& folder) {
  const auto path = folder / variables_file_name;
  auto text = read_utf8(path);
  if (!text) return std::unexpected(not_pulled_text(key));
  json::value answer;
  try {
    answer = json::parse(*text);
  } catch (const Error& error) {
    return std::unexpected(path.string() + " is not JSON: " + error.message());
  }
  return read_figma_variables(key, answer);
}

void read_settings_into(FigmaFile& file, const stdfs::path& folder) {
  const auto path = folder / settings_file_name;
  auto text = read_utf8(path);
  // A missing or non-UTF-8 file is passed over without a warning; only text that
  // read_settings_text rejects adds one.
  if (!text) return;
  auto settings = read_settings_text(*text);
  if (settings) {
    file.settings = std::move(*settings);
  } else {
    file.warnings.push_back(path.string() + " was ignored: " + settings.error());
  }
}

void read_text_styles_into(FigmaFile& file, const stdfs::path& folder) {
  auto text = read_utf8(folder / text_styles_file_name);
  if (!text) return;
  auto styles = read_text_styles_text(*text);
  if (styles) {
    file.text_styles = std::move(*styles);
  } else {
    file.warnings.push_back(std::string(text_styles_file_name) + " was ignored: " + styles.error());
  }
}

}  // namespace

std::expected<stdfs::path, std::string> figma_file_folder(std::string_view key) {
  try {
    return settings::home_folder() / settings::home_files::figma / std::string(key);
  } catch (const Error& error) {
    return std::unexpected(error.message());
  }
}

FileStamps figma_file_stamps(const stdfs::path& folder) {
  return {stamp_of(folder / variables_file_name), stamp_of(folder / text_styles_file_name),
          stamp_of(folder / settings_file_name)};
}

std::string not_pulled_text(std::string_view key) {
  return "the variables of Figma file " + std::string(key) + " are not pulled yet: zenip figma pull " +
         std::string(key);
}

std::expected<std::shared_ptr<const FigmaFile>, std::string> load_figma_settings(FileCache& cache,
                                                                                 std::string_view key) {
  // Checked before the key becomes a folder name in a path.
  if (!integrations::is_folder_key(key)) return std::unexpected(not_pulled_text(key));
  auto folder = figma_file_folder(key);
  if (!folder) return std::unexpected(folder.error());
  // The stamps are taken before the files are read. If a file changes during the read, the entry
  // keeps the older stamp, and the next load sees a difference and reads again; stamps taken
  // afterwards could hide that change.
  const FileStamps stamps = figma_file_stamps(*folder);
  {
    std::lock_guard guard(cache.mutex);
    auto found = cache.entries.find(key);
    if (found != cache.entries.end() && found->second.stamps == stamps) return found->second.record;
  }
  auto file = read_variables_file(key, *folder);
  if (!file) return std::unexpected(file.error());
  read_settings_into(*file, *folder);
  read_text_styles_into(*file, *folder);
  auto record = std::make_shared<const FigmaFile>(std::move(*file));
  std::lock_guard guard(cache.mutex);
  // Two threads may load the same key at once, since the lock is free during reading; the later
  // insert replaces the earlier one. Callers holding the replaced record keep it alive through
  // their shared pointer.
  cache.entries[std::string(key)] = FileCache::Entry{stamps, record};
  return record;
}

}  // namespace zenip::figma
