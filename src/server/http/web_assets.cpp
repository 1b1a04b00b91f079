/*
 * Answers front-end requests from the embedded table. serve_web_assets strips leading slashes,
 * looks the path up and has web_asset_response build the answer, with index.html as the second
 * try. The lookup is a binary search, so the table must stay sorted by name in byte order.
 */
#include "server/http/web_assets.hpp"

#include <algorithm>
#include <string>

#include "core/content_type.hpp"

namespace zenip::server::http {

WebAssetTable web_asset_table() { return data::web_asset_files(); }

std::optional<std::string_view> find_web_asset(WebAssetTable table, std::string_view path) {
  std::string key(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const data::EmbeddedFile& file, const std::string& k) { return file.name < k; });
  // The search stops at the first name not below the key, so a missing path lands on a neighbour
  // or the end.
  if (it == table.end() || it->name != key) return std::nullopt;
  return it->bytes;
}

std::optional<std::string_view> stamped_web_asset(WebAssetTable table, std::string_view stem, std::string_view extension) {
  constexpr std::size_t stamp = 8;
  for (const auto& file : table) {
    const std::string_view name = file.name;
    // The exact length keeps longer names out and the index in range: `assets/mermaid.core` and
    // `.js` need 19 + 1 + 8 + 3 = 31 characters.
    if (name.size() == stem.size() + 1 + stamp + extension.size() && name.starts_with(stem) && name[stem.size()] == '-' &&
        name.ends_with(extension)) {
      return name;
    }
  }
  return std::nullopt;
}

HttpResponse web_asset_response(std::string_view path, std::string_view bytes) {
  HttpResponse response;
  response.add_header("content-type", std::string(content_type::guess_content_type(path)));
  response.add_header("cache-control", path.ends_with(".html") ? "no-cache" : "public, max-age=31536000, immutable");
  response.body = std::string(bytes);
  return response;
}

HttpResponse serve_web_assets(WebAssetTable table, const HttpRequest& request) {
  std::string_view path = request.path();
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (auto bytes = find_web_asset(table, path)) return web_asset_response(path, *bytes);
  // Type and cache rule follow index.html, not the path asked for, so this answer is not marked
  // immutable.
  if (auto index = find_web_asset(table, "index.html")) return web_asset_response("index.html", *index);
  return text_response(404, "web assets are missing from this build");
}

}  // namespace zenip::server::http
