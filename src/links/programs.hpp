#pragma once
// The services' own command-line programs (gh, glab, acli) as previews run them:
// found on PATH anew on every run, started without a shell with nothing on standard
// input, killed at a time limit, and their outcome turned into text, JSON or one
// error sentence naming the program. Blocks; the server runs them on its blocking pool.
// The Jira site acli is signed in to is links/acli_jira_site.hpp.
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace zenip::links {

// The first absolute folder of PATH holding `name` as something that is not a
// folder; then, unless ZENIP_PATH_ONLY is set, /opt/homebrew/bin and /usr/local/bin;
// else the bare name. Empty and relative PATH entries are passed over: they would
// name files in whatever folder the server runs in.
std::filesystem::path find_program_on_path(std::string_view name);

inline constexpr std::chrono::milliseconds program_limit{120'000};

// Standard output (invalid UTF-8 replaced), or "{} did not answer in time", "{} could
// not be started: {}", "{} failed: {}" (the first line of standard error, or "no
// message").
std::expected<std::string, std::string> run_program(std::string_view name, const std::vector<std::string>& args,
                                                    std::chrono::milliseconds limit);

// run_program with the 120-second limit, its output read as one JSON value; else
// "{} answered with no JSON: {}".
std::expected<json::value, std::string> run_program_json(std::string_view name, const std::vector<std::string>& args);

}  // namespace zenip::links
