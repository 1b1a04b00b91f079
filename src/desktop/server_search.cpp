/*
 * Finds the running server by asking console programs for its status. `ask_server_status` gathers
 * the distinct candidates, orders them by build, runs them one after another and stops at the
 * first usable answer. An `Error` from a run or from parsing becomes text for that candidate, so
 * one broken program does not end the search. Nothing is remembered between calls: each search
 * runs the programs again.
 */
#include "desktop/server_search.hpp"

#include <algorithm>
#include <cstdlib>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "desktop/paths.hpp"

namespace zenip::desktop {
namespace {

struct Candidate {
  std::filesystem::path program;
  // Empty when the program's `version` run gave no usable number; such a candidate is sorted last
  // but still asked.
  std::optional<std::int64_t> committed;
};

// Accepts a null pointer so that the result of a key lookup can be passed straight in; fractions,
// text and numbers above INT64_MAX give none.
std::optional<std::int64_t> whole_number(const json::value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_int64()) return value->get_int64();
  if (value->is_uint64() && value->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(value->get_uint64());
  }
  return std::nullopt;
}

// The text of a failed run: the JSON error's message, else its standard error trimmed.
std::string failure_text(const std::string& err) {
  // For {"error":{"message":"no server"}} the result is "no server"; any other shape falls through
  // to the raw text, so plain messages are kept too.
  json::value parsed = json::parse_or_null(err);
  if (const auto* object = parsed.if_object()) {
    if (const auto* error = object->if_contains("error"); error && error->is_object()) {
      if (const auto* message = error->get_object().if_contains("message"); message && message->is_string()) {
        return std::string(message->get_string());
      }
    }
  }
  return std::string(text::trim(text::from_utf8_lossy(err)));
}

// A null object and a member of another type both count as absent, which lets the caller try one
// key after another without checks of its own.
const json::value* text_member(const json::object* object, std::string_view key) {
  if (object == nullptr) return nullptr;
  const json::value* member = object->if_contains(key);
  return member != nullptr && member->is_string() ? member : nullptr;
}

std::vector<Candidate> candidates() {
  std::vector<std::filesystem::path> seen;
  std::vector<Candidate> kept;
  // The program beside the app goes in first. The stable sort keeps that order on ties, so it is
  // asked before the other one when both report the same build or none.
  std::vector<std::filesystem::path> programs{default_cli_path()};
  if (const char* other = std::getenv("ZENIP_APP_OTHER_CLI"); other != nullptr) programs.emplace_back(other);
  for (const auto& program : programs) {
    // Duplicates are dropped before `cli_committed`, since that call runs the program.
    if (!is_new_cli(seen, program)) continue;
    kept.push_back({program, cli_committed(program)});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
    // Greater numbers come first: 100, none and 200 are asked as 200, 100, none.
    if (a.committed && b.committed) return *a.committed > *b.committed;
    return a.committed.has_value() && !b.committed.has_value();
  });
  return kept;
}

std::expected<ServerStatus, std::string> ask_one(const std::filesystem::path& program) {
  process::Command command;
  // `server status` asks the running server only; the bare `status` would start one.
  command.argv = {program.string(), "--json", "server", "status"};
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    return std::unexpected("could not run it: " + error.chain().back());
  }
  return read_status_answer(result.exit_code, result.stdout_text, result.stderr_text);
}

}  // namespace

std::optional<std::int64_t> cli_committed(const std::filesystem::path& program) {
  process::Command command;
  command.argv = {program.string(), "version"};
  command.stderr_mode = process::Output::null;
  try {
    process::Result result = process::run(command);
    if (result.exit_code != 0) return std::nullopt;
    json::value answer = json::parse_or_null(result.stdout_text);
    const auto* object = answer.if_object();
    return object ? whole_number(object->if_contains("committed")) : std::nullopt;
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool is_new_cli(std::vector<std::filesystem::path>& seen, const std::filesystem::path& candidate) {
  std::error_code error;
  std::filesystem::path canonical = fs::canonical(candidate, error);
  // A path that cannot be resolved, such as the bare name "zenip" with no such file in the working
  // folder, is compared as written.
  if (error) canonical = candidate;
  bool fresh = std::find(seen.begin(), seen.end(), canonical) == seen.end();
  seen.push_back(canonical);
  return fresh;
}

std::expected<ServerStatus, std::string> read_status_answer(std::optional<int> exit_code, const std::string& out,
                                                            const std::string& err) {
  // An empty exit code also differs from 0, so a run that ended without one is treated as failed.
  if (exit_code != 0) return std::unexpected(failure_text(err));
  json::value answer;
  try {
    answer = json::parse(out);
  } catch (const Error& error) {
    return std::unexpected("the server's status was not JSON: " + error.message());
  }
  const json::object* object = answer.if_object();
  const json::value* address = text_member(object, "local_url");
  // An answer without a text `local_url` is still usable through `url`; both fields of the status
  // then hold the same address.
  if (address == nullptr) address = text_member(object, "url");
  if (address == nullptr) return std::unexpected(std::string("the server's status named no address"));
  std::string address_text(address->get_string());
  auto local = parse_absolute(address_text);
  if (!local) return std::unexpected("the server's address " + address_text + ": " + local.error());
  ServerStatus status{*local, std::nullopt};
  if (const json::value* second = text_member(object, "url")) {
    // A second address that does not parse is left out without failing the answer, because the
    // local one is enough to reach the server.
    if (auto parsed = parse_absolute(second->get_string())) status.url = *parsed;
  }
  return status;
}

std::expected<ServerStatus, std::string> ask_server_status() {
  std::string failures;
  for (const Candidate& candidate : candidates()) {
    auto found = ask_one(candidate.program);
    if (found) return found;
    // The separator goes in only between entries, so a single failure reads as one plain line.
    if (!failures.empty()) failures += "\n\n";
    failures += candidate.program.string() + ": " + found.error();
  }
  return std::unexpected(failures);
}

}  // namespace zenip::desktop
