#pragma once
// Pairing the browser extension that asks questions from GitHub's pull request
// pages: a new random key shown to the human once, of which only the SHA-256 digest
// is kept, in `github-extension-key` of the home folder. Every request of the
// extension is checked against that file, read anew each time.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace zenip::server::links {

// <home>/github-extension-key; the home folder is made when missing.
std::filesystem::path extension_key_path();

// A new key (64 hex digits); the file then holds its digest, replacing an older one.
std::string pair_extension();
// Removes the file; a missing file counts as removed.
void unpair_extension();
// When the file was last written; none when there is none.
std::optional<time::Timestamp> extension_paired_at();

// The SHA-256 digest of the text, as 64 lower-case hex digits.
std::string sha256_hex(std::string_view text);

enum class KeyCheck { pass, unpaired, no_key, wrong_key };
// Compares the key a request carries (none: no usable header) with the file's digest,
// in constant time once the lengths agree.
KeyCheck check_extension_key(const std::optional<std::string_view>& header_key);

}  // namespace zenip::server::links
