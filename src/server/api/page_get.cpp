// `page.get`: one page of an open book as the pages show it, or one of its archived
// pages. Rendering reads files, so it runs on the blocking pool; failures answer
// `not_found`.
#include <boost/asio/awaitable.hpp>

#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/state/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

struct PageGetParams {
  std::string document;
  std::optional<std::string> page;
  bool layers = false;
  bool archived = false;
  bool operator==(const PageGetParams&) const = default;
};
const record::Struct& describe(record::Tag<PageGetParams>) {
  using P = PageGetParams;
  static const record::Struct s = record::structure("PageGetParams", {
      record::field<&P::document>("document"),
      record::field<&P::page>("page"),
      record::field<&P::layers>("layers", record::defaulted),
      record::field<&P::archived>("archived", record::defaulted),
  });
  return s;
}

async::Task<json::value> page_get(Call& call) {
  auto params = read_params<PageGetParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
    if (params.archived && params.page) return write_result(get_archived_page(*state, params.document, *params.page));
    return write_result(get_book_page(*state, params.document, params.page));
  });
}

}  // namespace

void add_page_read_methods(MethodTable& table) { table.add("page.get", page_get); }

}  // namespace zenip::server::api
