/*
 * Turns a URL path into a file path by making both folder and target canonical before comparing
 * them, so the test sees real locations.
 */
#include "plugin/plugin_file.hpp"

#include <system_error>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"

namespace zenip::plugin {

std::optional<std::filesystem::path> plugin_file_path(const std::filesystem::path& folder, std::string_view path) {
  std::error_code error;
  const auto root = fs::canonical(folder, error);
  if (error) return std::nullopt;
  // An absolute URL path must not replace the folder when joined.
  while (path.starts_with('/')) path.remove_prefix(1);
  const auto resolved = fs::canonical(root / std::filesystem::path(path), error);
  if (error || !fs::path_starts_with(resolved, root)) return std::nullopt;
  // An empty path or "/" names the folder itself and so ends here without a result.
  if (!fs::is_regular_file(resolved, error)) return std::nullopt;
  return resolved;
}

}  // namespace zenip::plugin
