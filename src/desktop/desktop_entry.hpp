#pragma once
// The app's desktop entry: the file name it is installed under is its id, by which a
// launcher finds the app a count is sent for.
#include <string_view>

namespace zenip::desktop {

inline constexpr std::string_view desktop_entry_id = "zenip.desktop";

// The id as the launcher's count names it.
inline constexpr std::string_view launcher_app_uri = "application://zenip.desktop";
static_assert(launcher_app_uri.ends_with(desktop_entry_id));

}  // namespace zenip::desktop
