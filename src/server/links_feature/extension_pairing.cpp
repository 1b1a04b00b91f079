/*
 * Pairing lives entirely in one digest file: pair_extension writes it, unpair_extension deletes
 * it, and the check and the pairing time are read from it on each call. Nothing is held in memory,
 * so a new pairing or an unpairing counts from the next request.
 */
#include "server/links_feature/extension_pairing.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <array>
#include <system_error>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "server/persist/home_folder.hpp"
#include "settings/home_files.hpp"
#include "server/socket/socket_file.hpp"

namespace zenip::server::links {

std::filesystem::path extension_key_path() {
  return persist::ensure_home_dir() / settings::home_files::github_extension_key;
}

std::string sha256_hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned length = 0;
  // OpenSSL sets length to the 32 bytes SHA-256 fills of the larger buffer, which become 64 hex
  // digits.
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return socket::hex_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

std::string pair_extension() {
  std::string key = socket::random_token();
  auto path = extension_key_path();
  // The key itself is never written here, so a lost key cannot be read back and needs a new
  // pairing.
  fs::write_file_atomic(path, sha256_hex(key), 0600);
  return key;
}

void unpair_extension() {
  auto path = extension_key_path();
  std::error_code error;
  fs::remove(path, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    throw Error("removing " + path.string(), Error(error.message()));
  }
}

std::optional<time::Timestamp> extension_paired_at() {
  std::filesystem::path path;
  try {
    path = extension_key_path();
  } catch (const Error&) {
    return std::nullopt;
  }
  struct stat info {};
  if (os::stat(path.c_str(), &info) != 0) return std::nullopt;
  return time::Timestamp::from_unix(info.st_mtim.tv_sec, std::uint32_t(info.st_mtim.tv_nsec));
}

KeyCheck check_extension_key(const std::optional<std::string_view>& header_key) {
  std::string stored;
  try {
    stored = std::string(text::trim(fs::read_file(extension_key_path())));
  } catch (const Error&) {
    return KeyCheck::unpaired;
  }
  if (stored.empty()) return KeyCheck::unpaired;
  // Asked only after the file was read, so a request without a key still hears "unpaired" when
  // there is no pairing.
  if (!header_key || text::trim(*header_key).empty()) return KeyCheck::no_key;
  std::string digest = sha256_hex(text::trim(*header_key));
  return socket::token_matches(digest, stored) ? KeyCheck::pass : KeyCheck::wrong_key;
}

}  // namespace zenip::server::links
