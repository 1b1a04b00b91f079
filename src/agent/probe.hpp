#pragma once
// Small probes from which the caller's identity (agent tool, terminal, herdr pane)
// is assembled. Each gives nothing rather than failing: a missing or empty value,
// a herdr that is off or not installed, or an answer that is not JSON all give
// nothing, and the caller fills in what it can.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace zenip::agent {

// The program name used when herdr is switched off: it cannot be found, so the
// probe gives nothing without starting anything.
inline constexpr std::string_view herdr_off_program = "zenip-herdr-is-off";

// herdr gets this long to answer before it is killed; a probe never hangs.
inline constexpr std::chrono::seconds herdr_time_limit{5};

// The environment variable's value when it is set, valid UTF-8 and not empty.
std::optional<std::string> env_text(const std::string& name);

// Runs `program` (the configured herdr path, "herdr", or herdr_off_program) with
// `args`, no input and its output captured, and reads its standard output as one
// JSON value. Nothing when it cannot start, fails, overruns its time limit or does
// not answer JSON.
std::optional<json::value> herdr_json(const std::string& program, const std::vector<std::string>& args,
                                      std::chrono::milliseconds time_limit = herdr_time_limit);

// The member `key` of `object` when it is a non-empty string (a copy).
std::optional<std::string> json_text_field(const json::object& object, std::string_view key);

// The part of `value` from its start up to and including the first `needle`
// (such as "Ghostty.app"), when that part is an absolute path.
std::optional<std::filesystem::path> app_bundle_path(std::string_view value, std::string_view needle);

}  // namespace zenip::agent
