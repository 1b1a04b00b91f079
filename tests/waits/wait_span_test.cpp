// Spans of wait minutes: exact where they fit, saturated where a product of a huge
// setting would leave the range, so that "never" never turns into "at once".
#include <gtest/gtest.h>

#include <climits>

#include "waits/wait_span.hpp"

namespace zenip::waits {
namespace {

TEST(WaitSpans, ExactWhereTheyFitSaturatedBeyond) {
  EXPECT_TRUE(wait_span(3, 60'000) == static_cast<Span>(180) * 1'000'000'000);
  EXPECT_TRUE(wait_span(1, -5) == static_cast<Span>(-5'000'000));
  EXPECT_TRUE(wait_span(UINT64_MAX, INT64_MAX) == span_limit);
  EXPECT_TRUE(wait_span(UINT64_MAX, INT64_MIN) == -span_limit);
  EXPECT_TRUE(wait_span(3, INT64_MAX) > 0);

  const time::Timestamp start{1'797'530'400, 0};
  const time::Timestamp far{INT64_MAX, 999'999'999};
  EXPECT_FALSE(waited(start, far, UINT64_MAX, INT64_MAX));  // never, not at once
  EXPECT_TRUE(waited(start, {start.seconds + 180, 0}, 3, 60'000));
  EXPECT_FALSE(waited(start, {start.seconds + 179, 999'999'999}, 3, 60'000));
  EXPECT_TRUE(later_by(start, span_limit) == (time::Timestamp{INT64_MAX, 0}));
  EXPECT_TRUE(later_by(start, static_cast<Span>(90) * 1'000'000'000) == (time::Timestamp{start.seconds + 90, 0}));
}

}  // namespace
}  // namespace zenip::waits
