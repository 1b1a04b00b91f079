/*
 * Finds the token, performs requests by running curl, and turns what curl printed into JSON or an
 * Error. Control runs from figma_get_json through figma_api_get to read_curl_attempt, with status
 * 0 standing for "no HTTP answer" along the way. The shared state is the caller's FigmaClient:
 * figma_get_json changes its header form and marks it settled, so a pull should keep using one
 * client.
 */
#include "figma/rest.hpp"

#include <charconv>
#include <cstdlib>

#include "core/error.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "integrations/curl_probe.hpp"
#include "integrations/secrets.hpp"
#include "integrations/switches.hpp"
#include "settings/settings.hpp"

namespace zenip::figma {
namespace {

// The order of the names is their precedence. A variable that is set but blank does not end the
// search, so the second name still gets its turn.
std::optional<std::string> token_from_environment() {
  for (const char* name : {"FIGMA_TOKEN", "FIGMA_API_KEY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    const std::string_view trimmed = text::trim(value);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

// A status as curl's write-out gives it: decimal, one leading "+" allowed, at most 65535.
std::optional<std::uint16_t> read_status(std::string_view text) {
  text = text::trim(text);
  // std::from_chars takes no plus sign, so it is removed first: "+200" reads as 200. A number too
  // large for 16 bits, such as "70000", is reported as an error by from_chars and gives no status.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint16_t status = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return status;
}

bool is_invalid_token(const FigmaAttempt& attempt) {
  return attempt.status == 403 && attempt.body.find("Invalid token") != std::string::npos;
}

Error answered_error(std::string_view url, const std::vector<FigmaAttempt>& attempts, const FigmaAttempt& chosen) {
  // For status 0 the body holds curl's error text, put there by read_curl_attempt, so it can be
  // shown as the reason.
  if (attempts.size() == 1 && chosen.status == 0) {
    return Error("no answer from " + std::string(url) + ": " + chosen.body);
  }
  const std::string described = integrations::summarize_attempts(attempts);
  return Error("Figma answered " + std::string(url) + (attempts.size() == 1 ? " with " : " with\n") + described);
}

}  // namespace

std::string figma_token() {
  // The environment is asked before the settings are loaded, so a token found there works even
  // with the integration switched off.
  if (auto token = token_from_environment()) return *token;
  if (!integrations::integration_enabled(settings::load_config_or_default(), "figma")) {
    // The escaped bytes are the UTF-8 form of "›". The space after them must stay: a hex escape
    // runs on through hex digits and would swallow the "F" of "Figma".
    throw Error("Figma is off; set it up under Settings \xE2\x80\xBA Figma, or set FIGMA_TOKEN");
  }
  auto stored = integrations::keychain_read(integrations::keychain_service_name("figma"));
  if (!stored) throw Error("the keychain holds no Figma token; set Figma up again under Settings \xE2\x80\xBA Figma");
  return std::string(text::trim(*stored));
}

FigmaClient make_figma_client() { return FigmaClient{figma_token(), integrations::figma_uses_bearer(), false}; }

std::string figma_curl_config(std::string_view token, bool bearer, std::string_view url) {
  const std::string header = integrations::figma_header(
      bearer ? integrations::FigmaAuth::bearer : integrations::FigmaAuth::x_figma_token, token);
  return "url = " + integrations::curl_config_quote(url) + "\nheader = " + integrations::curl_config_quote(header) +
         "\n";
}

FigmaAttempt read_curl_attempt(std::string_view stdout_bytes, std::string_view stderr_bytes, bool bearer) {
  const std::string out = text::from_utf8_lossy(stdout_bytes);
  // Searches from the end because the body may hold line feeds of its own. Output of `{}`, a line
  // feed and `200` splits into the body `{}` and the status 200; without a line feed the whole
  // output is tried as the status.
  const auto newline = out.rfind('\n');
  const std::string body = newline == std::string::npos ? std::string() : out.substr(0, newline);
  const std::string status_text = newline == std::string::npos ? out : out.substr(newline + 1);
  const auto status = read_status(status_text);
  if (status && *status != 0) return FigmaAttempt{body, *status, bearer};
  return FigmaAttempt{std::string(text::trim(text::from_utf8_lossy(stderr_bytes))), 0, bearer};
}

FigmaAttempt figma_api_get(std::string_view token, bool bearer, std::string_view url) {
  process::Command command;
  // `-sS` hides the progress meter but keeps error messages, which read_curl_attempt needs. `-K -`
  // makes curl read its configuration from standard input. The exit code is not consulted here;
  // the printed status decides.
  command.argv = {"curl", "-sS", "--max-time", "120", "-w", "\n%{http_code}", "-K", "-"};
  command.stdin_mode = process::Stdin::text;
  command.stdin_text = figma_curl_config(token, bearer, url);
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    throw Error("running curl", error);
  }
  return read_curl_attempt(result.stdout_text, result.stderr_text, bearer);
}

json::value figma_get_json(FigmaClient& client, std::string_view url) {
  std::vector<FigmaAttempt> attempts{figma_api_get(client.token, client.bearer, url)};
  const std::uint16_t first = attempts.front().status;
  // With `bearer` false, a first 403 leads to a second run with `bearer` true. If that one gives
  // 200 and is chosen, the client keeps `bearer` true and later requests are not repeated.
  if (!client.settled && (first == 401 || first == 403)) {
    attempts.push_back(figma_api_get(client.token, !client.bearer, url));
  }
  const FigmaAttempt& chosen = *integrations::best_attempt(attempts);
  // A 403 without "Invalid token" also settles the form: it is taken to mean that the token was
  // recognised but access refused. Other statuses, such as 404 or 0, leave the client unsettled.
  if (chosen.status == 200 || (chosen.status == 403 && !is_invalid_token(chosen))) {
    client.bearer = chosen.bearer;
    client.settled = true;
  }
  if (chosen.status != 200) throw answered_error(url, attempts, chosen);
  try {
    return json::parse(chosen.body);
  } catch (const Error& error) {
    throw Error(std::string(url) + " answered no JSON", error);
  }
}

}  // namespace zenip::figma
