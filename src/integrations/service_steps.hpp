#pragma once
// The outside services the check steps reach, and the Figma request in its two
// header forms.
#include <string_view>
#include <vector>

#include "integrations/figma_checks.hpp"

namespace zenip::integrations {

inline constexpr std::string_view slack_auth_test_url = "https://slack.com/api/auth.test";
inline constexpr std::string_view linear_graphql_url = "https://api.linear.app/graphql";
inline constexpr std::string_view figma_api_url = "https://api.figma.com/v1";

// A GET of `url` in the preferred header form (`figma.auth`), and once more in the
// other form when the answer is 401 or 403. Gives the attempts made, in order.
std::vector<FigmaAttempt> figma_probe(std::string_view url, std::string_view token);

}  // namespace zenip::integrations
