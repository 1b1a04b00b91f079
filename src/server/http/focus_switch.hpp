#pragma once
// The focus views' switch in the top bar of a review page the server draws: the same
// group of choices the pages draw (web/src/shortcuts/focus_views.ts), standing in the
// bar from its first frame, so that its coming does not give the bar a row after the
// page has shown.
#include <string>

#include "model/pages/page.hpp"

namespace zenip::server::http {

// Whether `page` is a review page: its front matter's `Review` is `branch` or `pull`
// (web/src/reviews/review_view.ts, isReviewPage).
bool is_review_page(const model::PageView& page);

// The switch's markup, the view of all three chosen.
std::string focus_switch_markup();

}  // namespace zenip::server::http
