#pragma once
// An application's icon as a picture for the web pages.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::ide {

// The application's icon (its Info.plist's CFBundleIconFile in Contents/Resources)
// converted with sips to <name>-32.png and <name>-64.png in `icon_folder` (kept while
// not older than the icon), as "data:image/png;base64,<the 64-pixel picture>".
// Nothing when any step fails.
std::optional<std::string> app_icon(const std::filesystem::path& icon_folder, const std::filesystem::path& app);

// Standard Base64 with padding.
std::string base64(std::string_view bytes);

}  // namespace zenip::ide
