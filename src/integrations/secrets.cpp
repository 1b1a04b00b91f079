#include "integrations/secrets.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "integrations/start_error.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view account_mark = "\"acct\"<blob>=";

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
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      throw Error("creating " + partial.string(), Error::from_errno(errno));
    }
  }
}

process::Result run_security(std::vector<std::string> args, process::Output stdout_mode,
                             process::Output stderr_mode, std::optional<std::string> input = std::nullopt) {
  args.insert(args.begin(), "security");
  process::Command command{.argv = std::move(args), .stdout_mode = stdout_mode, .stderr_mode = stderr_mode};
  if (input) {
    command.stdin_mode = process::Stdin::text;
    command.stdin_text = std::move(*input);
  }
  return process::run(command);
}

// Runs `security`, failing with "starting security" over the system's reason.
process::Result start_security(std::vector<std::string> args, process::Output stdout_mode,
                               std::optional<std::string> input = std::nullopt) {
  try {
    return run_security(std::move(args), stdout_mode, process::Output::capture, std::move(input));
  } catch (const Error& error) {
    throw Error("starting security", start_failure_reason(error));
  }
}

int exit_code_of(const process::Result& result) { return result.exit_code.value_or(-1); }

std::string default_account(std::string_view service) {
  std::string lead = keychain_prefix() + "-";
  if (service.starts_with(lead)) return std::string(service.substr(lead.size()));
  return std::string(service);
}

std::optional<std::string> account_of_item(std::string_view service) {
  try {
    auto result = run_security({"find-generic-password", "-s", std::string(service)}, process::Output::capture,
                               process::Output::null);
    if (result.exit_code != 0) return std::nullopt;
    return stored_account(text::from_utf8_lossy(result.stdout_text));
  } catch (const Error&) {
    return std::nullopt;
  }
}

void store_in_file(const stdfs::path& folder, std::string_view service, std::string_view secret) {
  if (!is_plain_file_name(service)) throw Error(fmt::format("the keychain item name {} is no file name", service));
  create_private_folders(folder);
  with_context("writing the secret", [&] { fs::write_file_atomic(folder / std::string(service), secret, 0600); });
}

void store_with_security(std::string_view service, std::string_view secret) {
  // `security -i` reads commands line by line: a line break in a value would start
  // a command of its own.
  if (holds_line_break(service)) throw Error("the keychain item name holds a line break");
  std::string account = account_of_item(service).value_or(default_account(service));
  std::string line = "add-generic-password -U -s " + quote_for_security(service) + " -a " +
                     quote_for_security(account) + " -w " + quote_for_security(secret) + "\n";
  auto stored = start_security({"-i"}, process::Output::null, std::move(line));
  if (stored.exit_code != 0) {
    throw Error("security add-generic-password " + exit_summary(exit_code_of(stored), stored.stderr_text, secret));
  }
  auto read_back = start_security({"find-generic-password", "-s", std::string(service), "-w"}, process::Output::capture);
  if (read_back.exit_code != 0) {
    throw Error(fmt::format("security stored {}, but reading it back {}", service,
                            exit_summary(exit_code_of(read_back), read_back.stderr_text, secret)));
  }
  if (text::trim(text::from_utf8_lossy(read_back.stdout_text)) != secret) {
    throw Error(fmt::format("security stored {} for account {}, but reading {} back gives another key", service,
                            account, service));
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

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
  std::string value;
  try {
    if (auto folder = file_store()) {
      if (!is_plain_file_name(service)) return std::nullopt;
      value = fs::read_file(*folder / std::string(service));
      if (!text::is_valid_utf8(value)) return std::nullopt;
    } else {
      auto result = run_security({"find-generic-password", "-s", std::string(service), "-w"},
                                 process::Output::capture, process::Output::null);
      if (result.exit_code != 0) return std::nullopt;
      value = text::from_utf8_lossy(result.stdout_text);
    }
  } catch (const Error&) {
    return std::nullopt;
  }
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
  store_with_security(service, trimmed);
}

void keychain_delete(std::string_view service) {
  if (auto folder = file_store()) {
    if (!is_plain_file_name(service)) return;
    std::error_code ignored;
    stdfs::remove(*folder / std::string(service), ignored);
    return;
  }
  auto result = start_security({"delete-generic-password", "-s", std::string(service)}, process::Output::null);
  // 44: there is no such item, which is what deleting wants.
  if (result.exit_code == 0 || result.exit_code == 44) return;
  throw Error("security delete-generic-password " + exit_summary(exit_code_of(result), result.stderr_text, ""));
}

std::string quote_for_security(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::optional<std::string> decode_hex(std::string_view digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    int high = hex_digit(digits[i]);
    int low = hex_digit(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += char(high * 16 + low);
  }
  return bytes;
}

std::optional<std::string> stored_account(std::string_view item_description) {
  std::optional<std::string> account;
  std::string_view rest = item_description;
  while (true) {
    std::size_t end = rest.find('\n');
    std::string_view line = text::trim(rest.substr(0, end));
    if (line.size() >= account_mark.size() && line.starts_with(account_mark)) {
      std::string_view value = line.substr(account_mark.size());
      if (value.starts_with('"') && line.size() >= account_mark.size() + 2 && value.ends_with('"')) {
        account = std::string(value.substr(1, value.size() - 2));
      } else if (value.starts_with("0x")) {
        std::string_view digits = value.substr(2);
        std::size_t space = 0;
        while (space < digits.size() && !is_ascii_space(digits[space])) ++space;
        auto bytes = decode_hex(digits.substr(0, space));
        if (bytes && text::is_valid_utf8(*bytes)) account = std::move(bytes);
      }
      break;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  // The account goes back into a `security -i` command line, where a line break
  // would start a command of its own.
  if (!account || account->empty() || holds_line_break(*account)) return std::nullopt;
  return account;
}

std::string exit_summary(int code, std::string_view stderr_bytes, std::string_view secret) {
  std::string message = text::from_utf8_lossy(stderr_bytes);
  std::string_view hidden = text::trim(secret);
  if (!hidden.empty()) {
    for (std::size_t at = message.find(hidden); at != std::string::npos; at = message.find(hidden, at + 3)) {
      message.replace(at, hidden.size(), "\u2026");
    }
  }
  std::string squeezed;
  for (std::size_t i = 0; i < message.size();) {
    while (i < message.size() && is_ascii_space(message[i])) ++i;
    std::size_t start = i;
    while (i < message.size() && !is_ascii_space(message[i])) ++i;
    if (i == start) break;
    if (!squeezed.empty()) squeezed += ' ';
    squeezed.append(message, start, i - start);
  }
  if (squeezed.empty()) return fmt::format("exited with {} without a message", code);
  return fmt::format("exited with {}: {}", code, squeezed);
}

}  // namespace zenip::integrations
