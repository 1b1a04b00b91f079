#pragma once
// The link-image cache: pictures of previews (page pictures, site icons, Figma
// layers) kept as files under <home>/cache/links, named by a stem hashed from their
// address or key and an extension from their content type, and served by the local
// server at /api/link-image/<name>.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "links/address_policy.hpp"

namespace zenip::links {

// <home>/cache/links (not created here). Fails like settings::home_folder.
std::filesystem::path link_cache_dir();

// The stem of a picture's file name: SipHash-1-3 (both keys 0) of the key and one
// byte 0xFF, as 16 lower-case hex digits.
std::string link_image_name(std::string_view key);

// The name of the first file of the cache folder whose name up to its first "."
// equals the stem; none for no match or no folder.
std::optional<std::string> find_link_image(std::string_view stem);

// The extension of a picture type ("image/png" → "png"); none for any other type.
std::optional<std::string_view> picture_extension(std::string_view content_type);

// Whether a name is one the cache stores: 16 hex digits, ".", and png, jpg, gif,
// webp, svg or ico. The route serves no other name.
bool is_link_image_name(std::string_view name);

// Keeps the picture at `address` under `stem` (fetching nothing when the stem is
// cached already) and gives the file's name, or the reason: the fetch's error,
// "{} is no picture but {}", "{} answered nothing", or the file system's error.
std::expected<std::string, std::string> cache_link_image(std::string_view address, std::string_view stem,
                                                         const FetchNetwork& network = open_web());

}  // namespace zenip::links
