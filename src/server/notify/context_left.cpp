/*
 * Works out the remaining context from two sources, each scanned from the last line upwards until
 * one line qualifies. For Claude, transcript_of picks the file, record_usage sums the tokens of a
 * line and percent_left sets the sum against the window size. For a screen, the percentage is
 * taken from the text itself. Lines that do not parse or do not fit are skipped, so a cut or
 * foreign line costs nothing but a further step up.
 */
#include "server/notify/context_left.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "agent/claude_transcript.hpp"
#include "core/json.hpp"
#include "core/text.hpp"

namespace zenip::server::notify {
namespace {

constexpr std::uint64_t standard_window = 200000;
constexpr std::uint64_t large_window = 1000000;

// An agent without a recorded kind counts as Claude.
bool is_claude(const model::AgentIdentity& identity) {
  return !identity.kind || text::equals_ascii_caseless(*identity.kind, "claude");
}

std::uint64_t count_of(const json::object& usage, std::string_view key) {
  const json::value* value = usage.if_contains(key);
  if (value == nullptr) return 0;
  // Boost.JSON parses a whole number as int64 while it fits and as uint64 only beyond that, so
  // both are tried. Missing, negative and fractional values count as 0.
  if (value->is_uint64()) return value->get_uint64();
  if (value->is_int64() && value->get_int64() > 0) return static_cast<std::uint64_t>(value->get_int64());
  return 0;
}

// The session must be set; read_claude_context_usage checks that before calling.
std::optional<std::filesystem::path> transcript_of(const model::Collaborator& agent) {
  auto main = zenip::agent::find_claude_transcript(*agent.agent.session);
  if (!main) return std::nullopt;
  if (agent.role != model::Role::subagent) return main;
  // The id becomes part of a file name below, so one that is not a valid transcript id is refused
  // first.
  if (!agent.subagent_id || !zenip::agent::is_transcript_id(*agent.subagent_id)) return std::nullopt;
  std::filesystem::path folder = *main;
  // For the main transcript /p/abc.jsonl and subagent id 7 this gives
  // /p/abc/subagents/agent-7.jsonl.
  folder.replace_extension();
  return folder / "subagents" / ("agent-" + *agent.subagent_id + ".jsonl");
}

// (tokens, the message's model) of an assistant record with usage; none else.
std::optional<std::pair<std::uint64_t, std::string>> record_usage(std::string_view line) {
  // A plain text search spares most lines the cost of JSON parsing.
  if (line.find("\"usage\"") == std::string_view::npos) return std::nullopt;
  const json::value parsed = json::parse_or_null(line);
  const json::object* record = parsed.if_object();
  if (record == nullptr) return std::nullopt;
  const json::value* type = record->if_contains("type");
  if (type == nullptr || !type->is_string() || type->get_string() != "assistant") return std::nullopt;
  const json::value* message = record->if_contains("message");
  if (message == nullptr || !message->is_object() || message->get_object().empty()) return std::nullopt;
  const json::value* usage = message->get_object().if_contains("usage");
  if (usage == nullptr) return std::nullopt;
  std::uint64_t total = 0;
  if (const json::object* counts = usage->if_object()) {
    // The three counts are separate shares of one prompt, so they add up: 2,000 new, 8,000 written
    // to the cache and 90,000 read from it make 100,000. Output tokens are left out.
    total = count_of(*counts, "input_tokens") + count_of(*counts, "cache_creation_input_tokens") +
            count_of(*counts, "cache_read_input_tokens");
  }
  std::string model;
  if (const json::value* m = message->get_object().if_contains("model"); m && m->is_string()) model = m->get_string();
  return std::pair{total, model};
}

std::uint8_t percent_left(std::uint64_t total, std::uint64_t window) {
  // The used share is rounded, not the rest: 50,000 of 200,000 is 25 used and 75 left, while
  // 199,500 rounds to 100 used and 0 left. Anything above 100 gives 0, so the cast cannot wrap.
  const double used = std::round(static_cast<double>(total) / static_cast<double>(window) * 100.0);
  return used > 100 ? 0 : static_cast<std::uint8_t>(100 - static_cast<int>(used));
}

}  // namespace

std::optional<std::uint8_t> read_claude_context_usage(const model::Collaborator& agent) {
  if (!is_claude(agent.agent) || !agent.agent.session) return std::nullopt;
  auto path = transcript_of(agent);
  if (!path) return std::nullopt;
  auto tail = zenip::agent::read_file_tail(*path);
  if (!tail) return std::nullopt;
  const auto lines = text::split_lines(*tail);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view line = *it;
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto usage = record_usage(line);
    if (!usage || usage->first == 0) continue;
    const bool marked = usage->second.find("[1m]") != std::string::npos ||
                        (agent.agent.model && agent.agent.model->find("[1m]") != std::string::npos);
    // More tokens than the standard window holds prove the large one even without a marker:
    // 250,000 leaves 75 percent. Below that the marker decides: 150,000 leaves 85 percent when
    // marked and 25 when not.
    const std::uint64_t window = marked || usage->first > standard_window ? large_window : standard_window;
    return percent_left(usage->first, window);
  }
  return std::nullopt;
}

std::optional<std::uint8_t> context_left_from_screen(std::string_view screen) {
  const auto lines = text::split_lines(screen);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string line(*it);
    if (line.ends_with('\r')) line.pop_back();
    for (char& c : line) c = text::ascii_lower(c);
    const bool worded = (line.find("left") != std::string::npos || line.find("remaining") != std::string::npos) &&
                        line.find("context") != std::string::npos;
    if (!worded) continue;
    const auto sign = line.find('%');
    if (sign == std::string::npos) continue;
    std::size_t start = sign;
    while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
    // At most three digits pass, which keeps atoi within range. "Context left: 42%" gives 42,
    // while a "%" with no digit before it sends the search further up.
    if (start == sign || sign - start > 3) continue;
    const int number = std::atoi(line.substr(start, sign - start).c_str());
    if (number > 100) continue;
    return static_cast<std::uint8_t>(number);
  }
  return std::nullopt;
}

}  // namespace zenip::server::notify
