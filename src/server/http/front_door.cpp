/*
 * Ties the request guard, the route table and the handlers together. `admit` runs on the head
 * alone; when it leaves no answer, its choice goes to `serve` with the whole request, or to
 * `body_refusal` when the body cannot be taken. The three are const and share the state, runtime
 * and router set at construction. `build_router` fills the table first and returns the door as
 * const, so routes have to be added there.
 */
#include "server/http/front_door.hpp"

#include <boost/asio/awaitable.hpp>

#include "server/http/font_route.hpp"
#include "server/http/agent_assets.hpp"
#include "server/http/attachment_file.hpp"
#include "server/http/plugin_files.hpp"
#include "server/http/attachment_upload.hpp"
#include "server/http/book_files.hpp"
#include "server/http/guard.hpp"
#include "server/http/image_upload.hpp"
#include "server/http/http_runner_routes.hpp"
#include "server/http/page_channel.hpp"
#include "server/http/document_addresses.hpp"
#include "server/http/extension_routes.hpp"
#include "server/http/rpc_route.hpp"

namespace zenip::server::http {

FrontDoor::FrontDoor(std::shared_ptr<ServerState> state, async::Runtime& runtime, Router router)
    : state_(std::move(state)), runtime_(&runtime), router_(std::move(router)) {}

FrontDoor::Admission FrontDoor::admit(const HttpRequest& head) const {
  Admission admission;
  // The guard goes first, so a request it refuses never reaches the router. Its answer leaves
  // without the guard's headers, unlike the two refusals below.
  if (auto refusal = guard_refusal(*state_, head)) {
    admission.answer = std::move(*refusal);
    return admission;
  }
  admission.choice = router_.choose(head.method, head.path());
  if (admission.choice.refusal) {
    admission.answer = std::move(*admission.choice.refusal);
    // Moving out of an optional leaves it engaged; without the reset the choice would still seem
    // to hold a refusal.
    admission.choice.refusal.reset();
    add_guard_headers(*admission.answer);
  } else if (admission.choice.head_check) {
    // A route's own check sees only the head, so an image upload with a bad query ends here,
    // before its body is read.
    if (auto refusal = (*admission.choice.head_check)(head)) {
      admission.answer = std::move(*refusal);
      add_guard_headers(*admission.answer);
    }
  }
  return admission;
}

HttpResponse FrontDoor::body_refusal(const RouteChoice& choice, bool too_large, std::string_view cause) const {
  HttpResponse response;
  // A route may word its own refusal; the plain 413 and 400 stand in for the others and do not
  // mention `cause`.
  if (choice.body_refusal != nullptr) {
    response = choice.body_refusal(too_large, cause);
  } else {
    response = too_large ? text_response(413, "the request body is too large")
                         : text_response(400, "the request body could not be read");
  }
  add_guard_headers(response);
  return response;
}

// `choice` is a reference held across the wait, so the caller must keep it alive until the task
// ends.
async::Task<HttpResponse> FrontDoor::serve(const RouteChoice& choice, HttpRequest request) const {
  RouteCall call{state_, runtime_, std::move(request), choice.params};
  HttpResponse response = co_await (*choice.handler)(std::move(call));
  add_guard_headers(response);
  co_return response;
}

std::shared_ptr<const FrontDoor> build_router(std::shared_ptr<ServerState> state, async::Runtime& runtime,
                                              WebAssetTable assets) {
  Router router;
  router.add_json("POST", "/api/rpc", handle_rpc_post);
  router.add("GET", "/api/ws", [](RouteCall call) -> async::Task<HttpResponse> {
    co_return handle_ws_upgrade(call.request);
  });
  router.add("GET", "/api/file/{document}/{*path}", serve_book_file);
  router.add("GET", "/api/resource/{document}/{index}/{*name}", serve_book_resource);
  router.add("POST", "/api/attachments", serve_attachment_upload, upload_body_limit, refuse_upload_head);
  router.add("GET", "/api/attachments/{id}", serve_attachment);
  router.add("GET", "/api/agent-assets/{agent}/{name}", serve_agent_asset);
  router.add("GET", "/api/figma/{file}/font/{index}", serve_figma_font);
  router.add("POST", "/api/images/{document}", serve_image_upload, upload_body_limit, refuse_image_upload_head);
  add_github_extension_routes(router);
  add_link_image_route(router);
  router.add("GET", "/api/http-body/{document}/{exchange}", serve_http_body);
  router.add("GET", "/api/http-stream/{document}/{exchange}", stream_http_response);
  router.add("GET", "/plugins/{plugin}/{*path}", serve_plugin_file);
  router.add("GET", "/d/{document}", document_address_route(assets));
  router.add("GET", "/d/{document}/{*rest}", document_address_route(assets));
  // The captured table lives in the closure and not in the coroutine's frame, so the closure must
  // outlive each call.
  router.set_fallback([assets](RouteCall call) -> async::Task<HttpResponse> {
    co_return serve_web_assets(assets, call.request);
  });
  return std::make_shared<const FrontDoor>(std::move(state), runtime, std::move(router));
}

}  // namespace zenip::server::http
