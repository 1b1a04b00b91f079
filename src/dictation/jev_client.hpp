#pragma once
// The Jev language service: one request through the `curl` program, and the key that
// authorises it. The request body goes to a temporary file that only this user can
// read (created exclusively under a random name, never through a link, removed after
// every call), and curl reads the address, the key and that file's name from a
// configuration on its standard input: neither the key nor the dictated text ever
// stands on a command line.
#include <optional>
#include <string>

#include "core/json.hpp"

namespace zenip::dictation {

// ZENIP_JEV_URL when set and UTF-8 (as it is), else the service's endpoint.
std::string jev_address();

// ZENIP_JEV_KEY trimmed (blank: no key, nothing else asked), else the keychain item
// "<prefix>-jev", else dictation.jev_key of config.toml trimmed. Never fails.
std::optional<std::string> jev_key();

// The `answers` object of the service's reply. Fails with "the Jev address or key
// holds a line break" (before curl starts), "creating <request file>", "starting
// curl", "Jev refused: <curl's error output> <its output>", "reading Jev's answer",
// or "Jev answered without answers: <reply>". curl ends the transfer after 10 s.
// Blocks.
json::object call_jev(const std::string& key, const json::value& request);

// The number under answers[question]["noul"], or none.
std::optional<double> jev_number_answer(const json::object& answers, std::string_view question);

}  // namespace zenip::dictation
