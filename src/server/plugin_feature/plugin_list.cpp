#include "server/plugin_feature/plugin_list.hpp"

#include <fmt/format.h>

#include <system_error>

#include "book/book_file.hpp"
#include "book/book_walk.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "model/documents/document.hpp"
#include "plugin/registry.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

bool holds_book_file(const std::filesystem::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / book::book_file_name, error);
}

// The nearest folder from the file's own upwards that holds a zenip.toml file; none
// found: the file's own folder.
std::filesystem::path book_folder_of_file(const std::filesystem::path& file) {
  for (auto folder = file.parent_path();; folder = folder.parent_path()) {
    if (holds_book_file(folder)) return folder;
    if (folder == folder.parent_path() || folder.empty()) break;
  }
  return file.parent_path();
}

std::filesystem::path book_folder_named(ServerState& state, const std::string& document) {
  const std::filesystem::path path(document);
  std::error_code error;
  if (path.is_absolute() && fs::exists(path, error)) {
    return fs::is_directory(path, error) ? path : book_folder_of_file(path);
  }
  auto found = find_document_copy(state, document);
  if (!found) throw Error(fmt::format("`{}` is neither a book on disk nor a document", document));
  if (found->format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", found->id));
  return found->path;
}

}  // namespace

model::PluginListing handle_plugin_list(ServerState& state, const std::optional<std::string>& document) {
  std::vector<model::Diagnostic> problems;
  std::vector<std::filesystem::path> folders;
  std::optional<std::filesystem::path> book_folder;
  if (document) {
    book_folder = book_folder_named(state, *document);
    std::error_code error;
    if (fs::is_directory(*book_folder, error)) {
      auto config = book::read_book_config(*book_folder, true, problems);
      for (const auto& plugin : config.plugins) folders.push_back((*book_folder / plugin).lexically_normal());
    }
  }
  auto list = plugin::list_plugins(*state.plugins, folders);
  for (auto& problem : list.problems) problems.push_back(std::move(problem));
  model::PluginListing answer{std::move(list.plugins), std::move(problems), std::nullopt};
  if (book_folder) answer.book = book_folder->string();
  return answer;
}

}  // namespace zenip::server
