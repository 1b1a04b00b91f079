// The reason phrases every area shows beside a status code.
#include <gtest/gtest.h>

#include "core/http_status.hpp"

namespace zenip::http_status {
namespace {

TEST(ReasonPhrase, StandardCodesHaveTheirPhraseOthersNone) {
  const struct {
    std::uint16_t status;
    std::string_view phrase;
  } cases[] = {
      {200, "OK"},          {203, "Non Authoritative Information"}, {404, "Not Found"},
      {418, "I'm a teapot"}, {506, "Variant Also Negotiates"},      {510, "Not Extended"},
      {299, ""},            {0, ""},                                {999, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(reason_phrase(c.status), c.phrase) << c.status;
}

}  // namespace
}  // namespace zenip::http_status
