/*
 * Turns an application bundle's icon into two PNG files kept on disk and hands the larger one back
 * as a data URL. app_icon finds the icon through the bundle's property list, has sips draw each
 * size whose picture is missing or older than the icon, then reads and encodes the result. The
 * picture folder is the state shared between calls, and a failed step ends in an empty result.
 */
#include "ide/icon.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/process.hpp"
#include "ide/ide.hpp"

namespace zenip::ide {
namespace {

namespace stdfs = std::filesystem;

std::optional<stdfs::path> icon_file(const stdfs::path& app) {
  auto plist = read_info_plist(app);
  if (!plist || !plist->icon) return std::nullopt;
  stdfs::path resources = app / "Contents" / "Resources";
  std::error_code error;
  // The property list may name the icon with or without its extension, so the name is tried as it
  // stands, then with ".icns": "AppIcon" leads to AppIcon.icns.
  stdfs::path named = resources / *plist->icon;
  if (stdfs::is_regular_file(named, error)) return named;
  stdfs::path with_extension = resources / (*plist->icon + ".icns");
  if (stdfs::is_regular_file(with_extension, error)) return with_extension;
  return std::nullopt;
}

bool fresh(const stdfs::path& picture, const stdfs::path& icon) {
  std::error_code error;
  auto picture_time = stdfs::last_write_time(picture, error);
  // A missing picture sets the error and counts as stale, which is what starts the first
  // conversion.
  if (error) return false;
  auto icon_time = stdfs::last_write_time(icon, error);
  return !error && picture_time >= icon_time;
}

bool convert(const stdfs::path& icon, const stdfs::path& picture, int size) {
  process::Command command;
  std::string pixels = std::to_string(size);
  command.argv = {"sips", "-s", "format", "png", "-z", pixels, pixels, icon.string(), "--out", picture.string()};
  command.stdout_mode = process::Output::null;
  command.stderr_mode = process::Output::null;
  command.timeout = std::chrono::seconds(20);
  try {
    return process::run(command).success();
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                      std::uint8_t(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    // One byte left over, "M" (77), gives the indexes 19 and 16, so "TQ" and two "="; two left
    // over, "Ma", give "TWE=".
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> app_icon(const stdfs::path& icon_folder, const stdfs::path& app) {
  auto icon = icon_file(app);
  if (!icon) return std::nullopt;
  std::string base = app.stem().string();
  std::replace(base.begin(), base.end(), ' ', '-');
  std::error_code error;
  stdfs::create_directories(icon_folder, error);
  if (error) return std::nullopt;
  stdfs::path picture;
  for (int size : {32, 64}) {
    picture = icon_folder / (base + "-" + std::to_string(size) + ".png");
    if (!fresh(picture, *icon) && !convert(*icon, picture, size)) return std::nullopt;
  }
  try {
    // The loop ended on 64, so `picture` names the larger file; reordering the sizes would change
    // what is returned.
    return "data:image/png;base64," + base64(fs::read_file(picture));
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace zenip::ide
