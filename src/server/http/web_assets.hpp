#pragma once
// The web front end the program carries: the build output of web/ (the pages
// index.html, render.html and update.html, and under assets/ the scripts, style
// sheets and fonts whose names carry an eight-character content stamp), embedded at
// build time as a table sorted by path. The router's fallback answers every path that
// names no asset with index.html, so the application's own paths load the
// application. No file system is read at run time.
#include <optional>
#include <span>
#include <string_view>

#include "core/embedded.hpp"
#include "server/http/message.hpp"

namespace zenip::server::http {

using WebAssetTable = std::span<const data::EmbeddedFile>;

// The table this build carries (empty in a build without the front end).
WebAssetTable web_asset_table();

// The bytes of the asset at exactly that path (backslashes read as "/"), or none.
std::optional<std::string_view> find_web_asset(WebAssetTable table, std::string_view path);
// The path of the stamped asset named `stem`, a stamp of eight characters and
// `extension` ("assets/mermaid.core-BGn_3Z72.js" for "assets/mermaid.core" and ".js"),
// or none when the table has no such asset.
std::optional<std::string_view> stamped_web_asset(WebAssetTable table, std::string_view stem, std::string_view extension);
// 200 with the type of the path and its cache rule: "no-cache" for `.html`, a year
// and immutable for every other (stamped) asset.
HttpResponse web_asset_response(std::string_view path, std::string_view bytes);
// The fallback: the asset the path names (leading slashes dropped, escapes kept as
// they are, the query ignored), else index.html, else 404.
HttpResponse serve_web_assets(WebAssetTable table, const HttpRequest& request);

}  // namespace zenip::server::http
