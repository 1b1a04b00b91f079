#pragma once
// What the Figma check steps share: the two header forms a token is sent in and the
// setting `figma.auth` that names the preferred one, the attempts of one request and
// the pick of the best, the texts shown for them, and the evaluation of each step.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "integrations/check.hpp"

namespace zenip::integrations {

enum class FigmaAuth { x_figma_token, bearer };

// "X-Figma-Token: <token>" or "Authorization: Bearer <token>".
std::string figma_header(FigmaAuth auth, std::string_view token);
// "X-Figma-Token" or "Authorization: Bearer".
std::string_view figma_auth_label(FigmaAuth auth);
// "x-figma-token" or "bearer", as `figma.auth` holds it.
std::string_view figma_auth_setting(FigmaAuth auth);

// The value trimmed and compared ignoring ASCII case; anything else is unset.
std::optional<FigmaAuth> parse_figma_auth(std::string_view value);
// Whether config.toml's `figma.auth` reads as bearer.
bool figma_uses_bearer();

// One request made in one header form.
struct FigmaAttempt {
  std::string body;
  std::uint16_t status = 0;
  bool bearer = false;
};

// The text up to the first line feed (a carriage return before it dropped), at most
// 200 characters.
std::string first_line(std::string_view text);

// 3 for 200; 2 for 403 without "Invalid token"; 0 for 401 or 403 with it; else 1.
int attempt_score(const FigmaAttempt& attempt);
// The attempt with the highest score, the earliest among equals; none when empty.
const FigmaAttempt* best_attempt(const std::vector<FigmaAttempt>& attempts);
// "401  <first line>" for one attempt; one "<form>: <status>  <first line>" line
// per attempt for several; "" for none.
std::string summarize_attempts(const std::vector<FigmaAttempt>& attempts);

CheckResult check_figma_me(std::string_view step, const std::vector<FigmaAttempt>& attempts);
CheckResult check_figma_file(std::string_view step, const std::vector<FigmaAttempt>& attempts);
CheckResult check_figma_variables(std::string_view step, const std::vector<FigmaAttempt>& attempts);

// Records in `figma.auth` the form of the best attempt when it worked (200, or 403
// without "Invalid token") and the setting names another or none. A failure to write
// is logged as a warning; never fails.
void remember_figma_auth(const std::vector<FigmaAttempt>& attempts);

}  // namespace zenip::integrations
