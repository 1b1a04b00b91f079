/*
 * Judges the attempts of a Figma request and turns them into check results. Each check takes the
 * pick of best_attempt, then lets its status and body choose between success and a named failure,
 * with the texts of all attempts as the detail. The pick rests on attempt_score, which in turn
 * rests on the two tests that tell a refused token from a missing permission. remember_figma_auth
 * makes the same pick to store the header form that worked, and figma_uses_bearer reads that
 * setting back.
 */
#include "integrations/figma_checks.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "settings/change.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

// Counted in characters, not bytes, by first_line.
constexpr std::size_t first_line_limit = 200;

// A plain, case-sensitive search of the raw body, so it also works when the body is not JSON.
bool says_invalid_token(const FigmaAttempt& attempt) {
  return attempt.body.find("Invalid token") != std::string::npos;
}

// The token works but may lack a permission: 403 that is not about the token.
bool forbidden_but_valid(const FigmaAttempt& attempt) { return attempt.status == 403 && !says_invalid_token(attempt); }
// A 401 is enough by itself, while a 403 needs the text. No attempt can satisfy both this and
// forbidden_but_valid, so the order in which callers test the two does not matter.
bool token_refused(const FigmaAttempt& attempt) {
  return attempt.status == 401 || (attempt.status == 403 && says_invalid_token(attempt));
}

FigmaAuth style_of(const FigmaAttempt& attempt) { return attempt.bearer ? FigmaAuth::bearer : FigmaAuth::x_figma_token; }

// Null both when the value is not an object and when the key is absent. The pointer leads into
// `value`, which must outlive it.
const json::value* member(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  if (!object) return nullptr;
  return object->if_contains(key);
}

// A missing or non-text member gives "", so a 200 whose body is not an object still passes its
// check, with nothing after "handle: " or "file: ".
std::string text_member(const json::value& value, std::string_view key) {
  const json::value* found = member(value, key);
  if (found && found->is_string()) return std::string(found->get_string());
  return "";
}

CheckResult no_request(std::string_view step) { return step_failed(step, "offline", "no request made"); }

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) { return text::equals_ascii_caseless(a, b); }

}  // namespace

std::string figma_header(FigmaAuth auth, std::string_view token) {
  return (auth == FigmaAuth::bearer ? "Authorization: Bearer " : "X-Figma-Token: ") + std::string(token);
}

std::string_view figma_auth_label(FigmaAuth auth) {
  return auth == FigmaAuth::bearer ? "Authorization: Bearer" : "X-Figma-Token";
}

std::string_view figma_auth_setting(FigmaAuth auth) { return auth == FigmaAuth::bearer ? "bearer" : "x-figma-token"; }

std::optional<FigmaAuth> parse_figma_auth(std::string_view value) {
  value = text::trim(value);
  if (ascii_equal_ignoring_case(value, "bearer")) return FigmaAuth::bearer;
  if (ascii_equal_ignoring_case(value, "x-figma-token")) return FigmaAuth::x_figma_token;
  return std::nullopt;
}

// An unset or unknown value counts as the X-Figma-Token form, because an empty optional never
// equals bearer.
bool figma_uses_bearer() {
  config::Config config = settings::load_config_or_default();
  if (!config.figma || !config.figma->auth) return false;
  return parse_figma_auth(*config.figma->auth) == FigmaAuth::bearer;
}

std::string first_line(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  // The size test is true only when a line feed was found: "ok\r\nmore" gives "ok", but a lone
  // "ok\r" keeps its carriage return.
  if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. The cut thus falls
    // before the first byte of character 201 and never inside a character: 200 two-byte
    // characters, 400 bytes, pass whole.
    bool starts_character = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    if (starts_character && characters++ == first_line_limit) return std::string(line.substr(0, i));
  }
  return std::string(line);
}

// No answer, 404 and server errors all score 1, above a refusal. With a 401 and a 404, the 404 is
// picked, and check_figma_file says "nofile" rather than "invalid".
int attempt_score(const FigmaAttempt& attempt) {
  if (attempt.status == 200) return 3;
  if (forbidden_but_valid(attempt)) return 2;
  if (token_refused(attempt)) return 0;
  return 1;
}

// The result points into `attempts` and is valid only while that vector is alive and unchanged.
const FigmaAttempt* best_attempt(const std::vector<FigmaAttempt>& attempts) {
  const FigmaAttempt* best = nullptr;
  for (const auto& attempt : attempts) {
    if (!best || attempt_score(attempt) > attempt_score(*best)) best = &attempt;
  }
  return best;
}

std::string summarize_attempts(const std::vector<FigmaAttempt>& attempts) {
  if (attempts.size() == 1) return fmt::format("{}  {}", attempts[0].status, first_line(attempts[0].body));
  std::string out;
  for (const auto& attempt : attempts) {
    if (!out.empty()) out += '\n';
    out += fmt::format("{}: {}  {}", figma_auth_label(style_of(attempt)), attempt.status, first_line(attempt.body));
  }
  return out;
}

CheckResult check_figma_me(std::string_view step, const std::vector<FigmaAttempt>& attempts) {
  const FigmaAttempt* best = best_attempt(attempts);
  if (!best) return no_request(step);
  if (best->status == 200) {
    std::string out = "200  handle: " + text_member(json::parse_or_null(best->body), "handle");
    if (best->bearer) out += "  via " + std::string(figma_auth_label(FigmaAuth::bearer));
    return step_ok(step, std::move(out));
  }
  // For this step a 403 that is not about the token is a note, not a failure; check_figma_file
  // fails on the same answer with "access".
  if (forbidden_but_valid(*best)) {
    CheckResult result{.step = std::string(step), .status = "note", .out = summarize_attempts(attempts)};
    result.note = "nouser";
    return result;
  }
  if (token_refused(*best)) return step_failed(step, "invalid", summarize_attempts(attempts));
  return step_failed(step, "offline", summarize_attempts(attempts));
}

CheckResult check_figma_file(std::string_view step, const std::vector<FigmaAttempt>& attempts) {
  const FigmaAttempt* best = best_attempt(attempts);
  if (!best) return no_request(step);
  if (best->status == 200) return step_ok(step, "200  file: " + text_member(json::parse_or_null(best->body), "name"));
  if (forbidden_but_valid(*best)) return step_failed(step, "access", summarize_attempts(attempts));
  if (best->status == 404) return step_failed(step, "nofile", summarize_attempts(attempts));
  if (token_refused(*best)) return step_failed(step, "invalid", summarize_attempts(attempts));
  return step_failed(step, "offline", summarize_attempts(attempts));
}

CheckResult check_figma_variables(std::string_view step, const std::vector<FigmaAttempt>& attempts) {
  const FigmaAttempt* best = best_attempt(attempts);
  if (!best) return no_request(step);
  if (best->status == 200) {
    json::value body = json::parse_or_null(best->body);
    const json::value* meta = member(body, "meta");
    const json::value* variables = meta ? member(*meta, "variables") : nullptr;
    // A missing or non-object "variables" counts as 0, and the step still passes.
    std::size_t count = variables && variables->is_object() ? variables->get_object().size() : 0;
    return step_ok(step, fmt::format("200  {} variables", count));
  }
  // Only the best attempt's body is searched for the plan text, at any status but 200.
  if (best->body.find("Limited by Figma plan") != std::string::npos) {
    return step_failed(step, "plan", fmt::format("{}  Limited by Figma plan", best->status));
  }
  return step_failed(step, "invalid", summarize_attempts(attempts));
}

void remember_figma_auth(const std::vector<FigmaAttempt>& attempts) {
  const FigmaAttempt* best = best_attempt(attempts);
  if (!best || !(best->status == 200 || forbidden_but_valid(*best))) return;
  FigmaAuth worked = style_of(*best);
  config::Config config = settings::load_config_or_default();
  // Skips the write when the setting already names this form. An unknown value parses to nothing,
  // so it differs and is overwritten.
  if (config.figma && config.figma->auth && parse_figma_auth(*config.figma->auth) == worked) return;
  try {
    settings::set_setting("figma.auth", settings::SettingValue(std::string(figma_auth_setting(worked))));
  } catch (const Error& error) {
    log::warn("zenip::settings", "figma.auth: {}", error.message());
  }
}

}  // namespace zenip::integrations
