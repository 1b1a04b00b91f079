// `page.get`: one page of an open book as the pages show it, or one of its archived
// pages. Rendering reads files, so it runs on the blocking pool; failures answer
// `invalid_request`, as every page method's do.
#include <boost/asio/awaitable.hpp>

#include "model/pages/page_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/documents/embed_fill.hpp"
#include "server/documents/live_blocks.hpp"
#include "server/figma_feature/figma_blocks.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

async::Task<json::value> page_get(Call& call) {
  auto params = read_params<model::PageGetParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    if (params.archived && params.page) return write_entry_result<methods::page_get>(get_archived_page(*state, params.document, *params.page));
    auto view = get_book_page(*state, params.document, params.page);
    fill_live_blocks(*state, view);
    if (params.layers) {
      if (auto source = embed_source_of(*state, view.document_id)) attach_figma_layers(view, source->book->dir);
    }
    return write_entry_result<methods::page_get>(view);
  });
}

}  // namespace

void add_page_read_methods(MethodTable& table) { table.add(methods::page_get, page_get); }

}  // namespace zenip::server::api
