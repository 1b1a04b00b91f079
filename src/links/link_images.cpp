/*
 * Keeps pictures as files so that each stem is fetched once. A caller makes a stem with
 * link_image_name, may look it up with find_link_image, and gives it to cache_link_image with the
 * address; the name that comes back goes into the card. The folder is the only state, with no
 * index beside it.
 */
#include "links/link_images.hpp"

#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/siphash.hpp"
#include "core/text.hpp"
#include "links/page_fetch.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::links {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::filesystem::path link_cache_dir() { return settings::home_folder() / settings::home_files::cache / "links"; }

std::string link_image_name(std::string_view key) {
  // The one byte 0xFF after the key keeps the names the cache already holds.
  return text::hex16(text::siphash13(std::string(key) + '\xFF'));
}

// Matches on the stem alone, because the extension is not known until a picture has been fetched.
// A home folder that cannot be found counts as an empty cache.
std::optional<std::string> find_link_image(std::string_view stem) {
  std::error_code error;
  std::filesystem::path folder;
  try {
    folder = link_cache_dir();
  } catch (const Error&) {
    return std::nullopt;
  }
  for (const auto& entry : fs::folder_entries(folder, error)) {
    std::string name = text::from_utf8_lossy(entry.path().filename().string());
    if (std::string_view(name).substr(0, name.find('.')) == stem) return name;
  }
  return std::nullopt;
}

std::optional<std::string_view> picture_extension(std::string_view type) {
  if (type == "image/png") return "png";
  if (type == "image/jpeg" || type == "image/jpg") return "jpg";
  if (type == "image/gif") return "gif";
  if (type == "image/webp") return "webp";
  if (type == "image/x-icon" || type == "image/vnd.microsoft.icon") return "ico";
  if (type == "image/svg+xml") return "svg";
  return std::nullopt;
}

bool is_link_image_name(std::string_view name) {
  // 16 digits, the dot and at least one more character make 18; this test comes first so that
  // name[16] and substr(17) stay in range.
  if (name.size() < 18 || name[16] != '.') return false;
  for (std::size_t i = 0; i < 16; ++i) {
    if (!is_hex_digit(name[i])) return false;
  }
  std::string_view extension = name.substr(17);
  return extension == "png" || extension == "jpg" || extension == "gif" || extension == "webp" ||
         extension == "svg" || extension == "ico";
}

// Nothing is written until the type and the body have passed, so a failed fetch or a page of HTML
// leaves no file that later lookups would find.
std::expected<std::string, std::string> cache_link_image(std::string_view address, std::string_view stem,
                                                         const FetchNetwork& network) {
  if (auto found = find_link_image(stem)) return *found;
  auto fetched = fetch_link_preview(address, picture_limit, network);
  if (!fetched) return std::unexpected(fetched.error());
  std::string_view type = fetched->content_type;
  // Drops parameters after the type: "image/png; charset=utf-8" becomes "image/png".
  type = text::trim(type.substr(0, type.find(';')));
  auto extension = picture_extension(type);
  if (!extension) return std::unexpected(std::string(address) + " is no picture but " + std::string(type));
  if (fetched->body.empty()) return std::unexpected(std::string(address) + " answered nothing");
  std::string name = std::string(stem) + "." + std::string(*extension);
  try {
    auto folder = link_cache_dir();
    fs::create_dirs(folder);
    // The write is atomic because find_link_image takes any file with the stem as complete. Mode
    // 0600 lets only the owner read and write it.
    fs::write_file_atomic(folder / name, fetched->body, 0600);
  } catch (const Error& error) {
    return std::unexpected(error.message());
  }
  return name;
}

}  // namespace zenip::links
