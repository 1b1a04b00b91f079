// The app's icon: every window of the real zenip_app under Xvfb carries it at the sizes
// a window manager and a task bar pick from, and an install puts it, with a desktop
// entry for the app, where a freedesktop desktop looks.
#include <algorithm>
#include <set>

#include "app_harness.hpp"
#include "desktop/desktop_entry.hpp"

namespace zenip::desktop::testing {
namespace {

std::string run_text(std::vector<std::string> argv) {
  process::Command command;
  command.argv = std::move(argv);
  command.env = {{"DISPLAY", display()}};
  command.timeout = std::chrono::seconds(30);
  return process::run(command).stdout_text;
}

// The ids of the app's windows: those of its WM_CLASS with a window type (the group's
// leader, of the same class, is no window a person sees and has none).
std::vector<std::string> app_windows() {
  std::vector<std::string> ids;
  const std::string tree = run_text({"xwininfo", "-root", "-children"});
  for (std::size_t start = 0, end; (end = tree.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = tree.substr(start, end - start);
    const auto id = line.find("0x");
    if (line.find("(\"zenip_app\" ") == std::string::npos || id == std::string::npos) continue;
    const std::string window = line.substr(id, line.find(' ', id) - id);
    if (run_text({"xprop", "-id", window, "_NET_WM_WINDOW_TYPE"}).find("_NET_WM_WINDOW_TYPE_NORMAL") ==
        std::string::npos) {
      continue;
    }
    ids.push_back(window);
  }
  return ids;
}

// The sides of the icons a window carries, from xprop's "Icon (W x H):" lines.
std::set<int> icon_sides(const std::string& window) {
  std::set<int> sides;
  const std::string text = run_text({"xprop", "-id", window, "_NET_WM_ICON"});
  for (std::size_t at = 0; (at = text.find("Icon (", at)) != std::string::npos; ++at) {
    const int width = std::atoi(text.c_str() + at + 6);
    const auto by = text.find(" x ", at);
    if (by != std::string::npos && std::atoi(text.c_str() + by + 3) == width) sides.insert(width);
  }
  return sides;
}

TEST_F(AppTest, EveryWindowCarriesTheAppsIconAtEachSize) {
  scenario("");
  Child app = start_app(app_env());
  std::vector<std::string> windows;
  ASSERT_TRUE(eventually([&] { return !(windows = app_windows()).empty(); })) << log();
  // The sizes the app gives; the display keeps those up to what one request carries.
  const std::set<int> sizes{16, 24, 32, 48, 64, 128, 256};
  for (const auto& window : windows) {
    std::set<int> sides;
    EXPECT_TRUE(eventually([&] {
      sides = icon_sides(window);
      return std::includes(sizes.begin(), sizes.end(), sides.begin(), sides.end()) &&
             std::includes(sides.begin(), sides.end(), sizes.begin(), sizes.find(128));
    })) << window
        << " shows icons of " << ::testing::PrintToString(sides) << "\n"
        << log();
    EXPECT_TRUE(sides.contains(128)) << window;
  }
}

// The side of a PNG file from its header, 0 when it is none.
int png_side(const std::filesystem::path& path) {
  const std::string bytes = zenip::testing::read_text(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return 0;
  auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return word(16) == word(20) ? static_cast<int>(word(16)) : -1;
}

TEST(AppInstall, TheIconAndTheDesktopEntryGoWhereTheDesktopLooks) {
  zenip::testing::TempDir prefix;
  process::Command command;
  command.argv = {"cmake",
                  "--install",
                  std::filesystem::path(ZENIP_BINARY).parent_path().string(),
                  "--component",
                  "desktop",
                  "--prefix",
                  prefix.path().string()};
  command.timeout = std::chrono::minutes(1);
  const auto installed = process::run(command);
  ASSERT_EQ(installed.exit_code, 0) << installed.stdout_text << installed.stderr_text;
  const auto icons = prefix / "share/icons/hicolor";
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    EXPECT_EQ(png_side(icons / size / "apps/zenip.png"), side) << size;
  }
  EXPECT_TRUE(zenip::testing::read_text(icons / "scalable/apps/zenip.svg").starts_with("<svg "));
  // The entry is installed under the id the app's launcher count names, starts the app
  // `zenip` itself starts, by the icon's theme name, and belongs to its windows (their
  // WM_CLASS is zenip_app).
  const auto entry_path = prefix / "share/applications" / std::string(desktop_entry_id);
  EXPECT_EQ("application://" + entry_path.filename().string(), launcher_app_uri);
  const std::string entry = zenip::testing::read_text(entry_path);
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=zenip\n", "\nExec=zenip_app\n",
                           "\nIcon=zenip\n", "\nStartupWMClass=zenip_app\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line << " is not in\n" << entry;
  }
  if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
    process::Command validate;
    validate.argv = {"desktop-file-validate", entry_path.string()};
    const auto checked = process::run(validate);
    EXPECT_EQ(checked.exit_code, 0) << checked.stdout_text << checked.stderr_text;
  }
}

}  // namespace
}  // namespace zenip::desktop::testing
