#pragma once
// The secrets of integrations (API keys and tokens): an environment variable wins,
// else the keychain. The keychain is the macOS tool `security`, or, when
// ZENIP_KEYCHAIN_DIR is set, a folder of files readable by their owner only, one per
// secret. A secret never goes on a command line or into a message.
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

// Stores the secret (trimmed) under the service name, replacing an earlier one, and
// reads it back to make sure. Fails with "the secret is empty", "the secret holds a
// line break", "writing the secret", "starting security", "security
// add-generic-password ...", "security stored ..., but reading it back ...", or
// "security stored ... for account ..., but reading ... back gives another key".
void keychain_store(std::string_view service, std::string_view secret);

// Removes the item. With the file store a failure is ignored; with `security`, "no
// such item" counts as done. Fails with "starting security" or "security
// delete-generic-password ...".
void keychain_delete(std::string_view service);

// ---- pieces of the protocol with `security` ----

// In double quotes, each backslash doubled and each double quote escaped.
std::string quote_for_security(std::string_view value);
// Pairs of hexadecimal digits (either case) as bytes; nothing for an odd count or a
// character that is no digit.
std::optional<std::string> decode_hex(std::string_view digits);
// The account of an existing item from the output of `find-generic-password -s
// <service>`: its `"acct"<blob>=` line, quoted or in hexadecimal. Nothing when the
// line is missing or empty, or the account holds a line break.
std::optional<std::string> stored_account(std::string_view item_description);
// "exited with {code}: {standard error}", the secret shown as "…" and white space
// squeezed; "exited with {code} without a message" when standard error is blank.
std::string exit_summary(int code, std::string_view stderr_bytes, std::string_view secret);

}  // namespace zenip::integrations
