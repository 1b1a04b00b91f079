#pragma once
// The secrets of integrations (API keys and tokens): an environment variable wins,
// else the keychain: the folder ZENIP_KEYCHAIN_DIR, of files readable by their owner
// only, one per secret. Without it the keychain is the other platform's tool, which
// Linux lacks: nothing is read, and storing or deleting fails as its start does. A
// secret never goes on a command line or into a message.
#include <optional>
#include <string>
#include <string_view>

namespace zenip::integrations {

// The integration's secret from its variables (jev: ZENIP_JEV_KEY; figma:
// FIGMA_TOKEN, then FIGMA_API_KEY; a blank one is passed over), else from the
// keychain. Never fails.
std::optional<std::string> read_integration_secret(std::string_view integration);

// ZENIP_KEYCHAIN_PREFIX trimmed when it is set, UTF-8, not blank and free of line
// breaks; else "zenip".
std::string keychain_prefix();
// The prefix, "-" and the integration: "zenip-jev".
std::string keychain_service_name(std::string_view integration);

// The stored secret, trimmed; nothing for any failure or an empty value.
std::optional<std::string> keychain_read(std::string_view service);

// Stores the secret (trimmed) under the service name, replacing an earlier one. Fails
// with "the secret is empty", "the secret holds a line break", "the keychain item name
// ... is no file name", "writing the secret", or without the folder "starting
// security: No such file or directory".
void keychain_store(std::string_view service, std::string_view secret);

// Removes the item; a failure to remove its file is ignored. Without the folder, fails
// as storing does.
void keychain_delete(std::string_view service);

}  // namespace zenip::integrations
