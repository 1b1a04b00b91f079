#include "integrations/secrets.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

using text::holds_line_break;

// A variable's value trimmed, when it is set, UTF-8 and not blank.
std::optional<std::string> filled_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !text::is_valid_utf8(value)) return std::nullopt;
  std::string_view trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::vector<const char*> secret_variables(std::string_view integration) {
  if (integration == "jev") return {"ZENIP_JEV_KEY"};
  if (integration == "figma") return {"FIGMA_TOKEN", "FIGMA_API_KEY"};
  return {};
}

std::optional<stdfs::path> file_store() {
  const char* folder = std::getenv("ZENIP_KEYCHAIN_DIR");
  if (!folder) return std::nullopt;
  return stdfs::path(folder);
}

// The file store keeps each secret in the folder itself: a name that could lead
// elsewhere (a path, "." or "..") names no item.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Creates the missing folders of `folder`, each readable by the owner only.
void create_private_folders(const stdfs::path& folder) {
  stdfs::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (os::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      throw Error("creating " + partial.string(), Error::from_errno(errno));
    }
  }
}

void store_in_file(const stdfs::path& folder, std::string_view service, std::string_view secret) {
  if (!is_plain_file_name(service)) throw Error(fmt::format("the keychain item name {} is no file name", service));
  create_private_folders(folder);
  with_context("writing the secret", [&] { fs::write_file_atomic(folder / std::string(service), secret, 0600); });
}

// The other platform's keychain tool, which is the keychain when no folder is named:
// Linux has none, so storing and deleting fail as its start does, and reading finds
// nothing.
[[noreturn]] void keychain_tool_missing() { throw Error("starting security", Error::from_errno(ENOENT)); }

}  // namespace

std::optional<std::string> read_integration_secret(std::string_view integration) {
  for (const char* name : secret_variables(integration)) {
    if (auto value = filled_variable(name)) return value;
  }
  return keychain_read(keychain_service_name(integration));
}

std::string keychain_prefix() {
  auto prefix = filled_variable("ZENIP_KEYCHAIN_PREFIX");
  if (!prefix || holds_line_break(*prefix)) return "zenip";
  return *prefix;
}

std::string keychain_service_name(std::string_view integration) {
  return keychain_prefix() + "-" + std::string(integration);
}

std::optional<std::string> keychain_read(std::string_view service) {
  auto folder = file_store();
  if (!folder || !is_plain_file_name(service)) return std::nullopt;
  std::string value;
  try {
    value = fs::read_file(*folder / std::string(service));
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!text::is_valid_utf8(value)) return std::nullopt;
  std::string_view trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

void keychain_store(std::string_view service, std::string_view secret) {
  std::string_view trimmed = text::trim(secret);
  if (trimmed.empty()) throw Error("the secret is empty");
  if (holds_line_break(trimmed)) throw Error("the secret holds a line break");
  if (auto folder = file_store()) {
    store_in_file(*folder, service, trimmed);
    return;
  }
  keychain_tool_missing();
}

void keychain_delete(std::string_view service) {
  if (auto folder = file_store()) {
    if (!is_plain_file_name(service)) return;
    std::error_code ignored;
    fs::remove(*folder / std::string(service), ignored);
    return;
  }
  keychain_tool_missing();
}

}  // namespace zenip::integrations
