/*
 * Answers single questions about a book's settings by parsing its book file again on each call,
 * through one helper that decides whether the location counts at all. Nothing is kept between
 * calls, so two lookups in a row may see different versions of the file. Configured paths are
 * cleaned as text, and only plugin folders are also resolved on disk.
 */
#include "server/documents/book_lookups.hpp"

#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"

namespace zenip::server {

namespace {

// An empty optional means the location is no book folder, while a default config means the folder
// counts but its file gave nothing usable. Callers test only for the first.
std::optional<book::BookConfig> book_config_at(const std::filesystem::path& location) {
  std::error_code error;
  // Links are tested on their own because a directory test that follows links would accept a link
  // to a folder.
  if (fs::is_symlink(location, error) || !fs::is_directory(location, error)) {
    return std::nullopt;
  }
  std::string text;
  try {
    text = fs::read_file(location / "zenip.toml");
  } catch (const Error&) {
    return book::BookConfig{};
  }
  auto config = book::parse_book_config(text);
  if (!config) return book::BookConfig{};
  return std::move(*config);
}

}  // namespace

std::vector<std::filesystem::path> book_plugin_folders(const std::filesystem::path& location) {
  std::vector<std::filesystem::path> folders;
  auto config = book_config_at(location);
  if (!config) return folders;
  for (const auto& plugin : config->plugins) {
    auto folder = (location / plugin).lexically_normal();
    std::error_code error;
    auto canonical = fs::canonical(folder, error);
    // A folder that cannot be resolved, such as one not there yet, keeps its cleaned path, so the
    // result has one entry for each plugin.
    folders.push_back(error ? folder : canonical);
  }
  return folders;
}

std::optional<BookResourceEntry> book_resource_entry(const std::filesystem::path& location, std::uint64_t index) {
  auto config = book_config_at(location);
  if (!config || index >= config->resources.size()) return std::nullopt;
  // The index counts entries without a path too, so it is not a position in `book_resource_files`:
  // with a pathless entry first, index 1 here is item 0 there.
  const auto& entry = config->resources[index];
  if (!entry.path) return std::nullopt;
  return BookResourceEntry{entry, (location / *entry.path).lexically_normal()};
}

std::vector<std::filesystem::path> book_resource_files(const std::filesystem::path& location) {
  std::vector<std::filesystem::path> files;
  auto config = book_config_at(location);
  if (!config) return files;
  for (const auto& entry : config->resources) {
    if (entry.path) files.push_back((location / *entry.path).lexically_normal());
  }
  return files;
}

std::vector<std::pair<std::string, std::map<std::string, std::string>>> file_into_properties(
    const std::filesystem::path& location) {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> properties;
  auto config = book_config_at(location);
  if (!config) return properties;
  for (const auto& property : config->properties) {
    if (!property.file_into.empty()) properties.emplace_back(property.name, property.file_into);
  }
  return properties;
}

}  // namespace zenip::server
