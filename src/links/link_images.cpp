#include "links/link_images.hpp"

#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "links/page_fetch.hpp"
#include "settings/home.hpp"

namespace zenip::links {
namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::filesystem::path link_cache_dir() { return settings::home_folder() / "cache" / "links"; }

std::uint64_t siphash13_ff(std::string_view input) {
  std::string bytes(input);
  bytes += '\xFF';
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL, v3 = 0x7465646279746573ULL;
  std::size_t length = bytes.size();
  std::size_t whole = length - length % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (int j = 7; j >= 0; --j) m = (m << 8) | static_cast<unsigned char>(bytes[i + j]);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t last = std::uint64_t(length & 0xff) << 56;
  for (std::size_t j = 0; j < length % 8; ++j) last |= std::uint64_t(static_cast<unsigned char>(bytes[whole + j])) << (8 * j);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::string link_image_name(std::string_view key) {
  static constexpr char digits[] = "0123456789abcdef";
  std::uint64_t hash = siphash13_ff(key);
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[i] = digits[hash & 0xf];
    hash >>= 4;
  }
  return out;
}

std::optional<std::string> find_link_image(std::string_view stem) {
  std::error_code error;
  std::filesystem::path folder;
  try {
    folder = link_cache_dir();
  } catch (const Error&) {
    return std::nullopt;
  }
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    std::string name = text::from_utf8_lossy(it->path().filename().string());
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
  if (name.size() < 18 || name[16] != '.') return false;
  for (std::size_t i = 0; i < 16; ++i) {
    if (!is_hex_digit(name[i])) return false;
  }
  std::string_view extension = name.substr(17);
  return extension == "png" || extension == "jpg" || extension == "gif" || extension == "webp" ||
         extension == "svg" || extension == "ico";
}

std::expected<std::string, std::string> cache_link_image(std::string_view address, std::string_view stem,
                                                         const FetchNetwork& network) {
  if (auto found = find_link_image(stem)) return *found;
  auto fetched = fetch_link_preview(address, picture_limit, network);
  if (!fetched) return std::unexpected(fetched.error());
  std::string_view type = fetched->content_type;
  type = text::trim(type.substr(0, type.find(';')));
  auto extension = picture_extension(type);
  if (!extension) return std::unexpected(std::string(address) + " is no picture but " + std::string(type));
  if (fetched->body.empty()) return std::unexpected(std::string(address) + " answered nothing");
  std::string name = std::string(stem) + "." + std::string(*extension);
  try {
    auto folder = link_cache_dir();
    fs::create_dirs(folder);
    fs::write_file_atomic(folder / name, fetched->body, 0600);
  } catch (const Error& error) {
    return std::unexpected(error.message());
  }
  return name;
}

}  // namespace zenip::links
