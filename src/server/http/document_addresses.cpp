#include "server/http/document_addresses.hpp"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <string>

#include "book/book_cache.hpp"
#include "book/book_walk.hpp"
#include "core/error.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/http/first_page.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

namespace {

bool book_has_page(ServerState& state, const model::Document& document, std::string_view page) {
  if (document.format != "book" || page.empty()) return false;
  try {
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    for (const auto& entry : book->outline.pages) {
      if (entry.id == page) return true;
    }
    for (const auto& entry : book->outline.archived) {
      if (entry.id == page || book::archive_key_of(entry.id) == page) return true;
    }
  } catch (const Error&) {
    return false;  // a book that does not load has no pages to show
  }
  return false;
}

std::string_view trimmed_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

}  // namespace

bool names_document_place(ServerState& state, std::string_view document, std::string_view rest) {
  auto found = find_document_copy(state, document);
  if (!found) return false;
  rest = trimmed_slashes(rest);
  if (rest.empty()) return true;
  if (rest.starts_with("c/")) {
    auto thread = rest.substr(2);
    return !thread.empty() && thread.find('/') == std::string_view::npos;
  }
  if (rest.starts_with("p/")) return book_has_page(state, *found, rest.substr(2));
  return false;
}

Handler document_address_route(WebAssetTable assets) {
  return [assets](RouteCall call) -> async::Task<HttpResponse> {
    auto state = call.state;
    const std::string document(call.param("document"));
    const auto has_rest = call.params.find("rest");
    const std::string rest = has_rest == call.params.end() ? std::string() : has_rest->second;
    bool known = false;
    std::optional<FirstPage> drawn;
    std::string boxes;
    std::optional<TopBarParts> home_top;
    bool conversation = false;
    std::function<void()> work = [&] {
      known = names_document_place(*state, document, rest);
      // A page's address brings the page's text in the HTML (first_page.hpp).
      const std::string_view path(rest);
      if (known && path.starts_with("p/")) drawn = first_page_of(*state, document, trimmed_slashes(path.substr(2)));
      // The book's own address brings the top bar of the page the pages will show; so
      // does a conversation's, which the pages turn into the book's address as they start.
      conversation = known && trimmed_slashes(path).starts_with("c/");
      if (known && (trimmed_slashes(path).empty() || conversation)) home_top = home_top_bar_of(*state, document);
      // A page the pages draw themselves still has its top bar and its badges' words.
      if (known && !drawn && path.starts_with("p/")) home_top = page_top_bar_of(*state, document, trimmed_slashes(path.substr(2)));
      if (known && !drawn && !home_top) boxes = floating_boxes_of(*state, document);
    };
    co_await call.runtime->run_blocking(std::move(work));
    // A stale address answers a plain 404, never the application: a picture or a
    // fetch that lands here must fail, not receive a page of HTML.
    if (!known) co_return text_response(404, "No open document or page has this address.");
    const auto index = drawn ? find_web_asset(assets, "index.html") : std::nullopt;
    if (index) {
      const auto library = stamped_web_asset(assets, "assets/mermaid.core", ".js");
      // Sent whole at once: the page's channel greets it whenever it may, its first
      // frame waits for nothing of the channel's.
      co_return web_asset_response("index.html", with_first_page(*index, drawn->view, library.value_or(std::string_view()), drawn->top));
    }
    const auto home = home_top ? find_web_asset(assets, "index.html") : std::nullopt;
    if (home) co_return web_asset_response("index.html", with_top_bar(*home, *home_top, conversation));
    // Without a page drawn, the boxes to come are named all the same.
    const auto plain = boxes.empty() ? std::nullopt : find_web_asset(assets, "index.html");
    if (plain) co_return web_asset_response("index.html", with_boxes(*plain, boxes));
    co_return serve_web_assets(assets, call.request);
  };
}

}  // namespace zenip::server::http
