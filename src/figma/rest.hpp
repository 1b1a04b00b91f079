#pragma once
// Reading Figma's REST API through the outside program curl, one run per attempt. The
// address and the header with the token reach curl as a configuration on its standard
// input, so the token never stands on a command line. A token works in one of two
// header forms; while a pull has not learnt which, a 401 or 403 is tried again in the
// other form, and the first answer that shows the form settles it for the pull.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "integrations/figma_checks.hpp"

namespace zenip::figma {

// The REST API's base address; every request path continues with "/files/<key>".
inline constexpr std::string_view figma_api_base = "https://api.figma.com/v1";

using integrations::FigmaAttempt;

// The state of REST access for one pull. Never stored.
struct FigmaClient {
  std::string token;
  bool bearer = false;   // "Authorization: Bearer" rather than "X-Figma-Token"
  bool settled = false;  // an answer has shown which form the token works with
};

// The Figma token: FIGMA_TOKEN or FIGMA_API_KEY when not blank, else, with the Figma
// integration on, the keychain's. Fails "Figma is off; set it up under Settings ›
// Figma, or set FIGMA_TOKEN", or "the keychain holds no Figma token; set Figma up
// again under Settings › Figma".
std::string figma_token();

// A client for one pull: the token, the form `figma.auth` names, not settled.
FigmaClient make_figma_client();

// The configuration curl reads for one attempt: the url and the header line.
std::string figma_curl_config(std::string_view token, bool bearer, std::string_view url);

// What curl printed with `-w "\n%{http_code}"` as an attempt: the body and the status
// after the last line feed; with no status (or 000), status 0 and curl's error text.
FigmaAttempt read_curl_attempt(std::string_view stdout_bytes, std::string_view stderr_bytes, bool bearer);

// One curl run. Fails "running curl" (with the system's error) when curl cannot start.
FigmaAttempt figma_api_get(std::string_view token, bool bearer, std::string_view url);

// The JSON of a 200 answer, trying the other header form on a 401 or 403 while the
// client is not settled. Fails "Figma answered <url> with ...", "no answer from <url>:
// ...", or "<url> answered no JSON".
json::value figma_get_json(FigmaClient& client, std::string_view url);

}  // namespace zenip::figma
