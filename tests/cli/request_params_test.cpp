// A command's request is built as its method's parameter record: a record of another
// type for that method does not compile, and the one that compiles is written as the
// record framework writes it.
#include <gtest/gtest.h>

#include "cli/request_params.hpp"
#include "model/sessions/session_params.hpp"
#include "model/server/server_params.hpp"

namespace zenip::cli {
namespace {

template <class Entry, class Params>
constexpr bool builds = requires(const Entry& entry, const Params& params) { request_params(entry, params); };

static_assert(builds<decltype(methods::session_title), model::TitleParams>);
static_assert(!builds<decltype(methods::session_title), model::TargetParams>,
              "session.title reads TitleParams: a TargetParams request is caught when it compiles");
static_assert(!builds<decltype(methods::session_get), model::TitleParams>);
static_assert(!builds<decltype(methods::status), model::TargetParams>, "status reads no record");

TEST(RequestParams, TheEntrysRecordIsWrittenAsItIs) {
  const model::TitleParams title{.target = "s1", .title = "Plan"};
  EXPECT_EQ(request_params(methods::session_title, title), record::to_value(title));
}

}  // namespace
}  // namespace zenip::cli
