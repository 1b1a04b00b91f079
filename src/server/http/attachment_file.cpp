/*
 * Resolves the URL's id to an attachment record and hands that record's path to serve_file,
 * together with the request, whose headers can shape the answer.
 */
#include "server/http/attachment_file.hpp"

#include <boost/asio/awaitable.hpp>

#include "server/http/file_response.hpp"
#include "server/attachments/attachments.hpp"

namespace zenip::server::http {

async::Task<HttpResponse> serve_attachment(RouteCall call) {
  auto attachment = attachment_by_id(*call.state, call.param("id"));
  if (!attachment) co_return text_response(404, "no such attachment");
  co_return co_await serve_file(*call.runtime, attachment->path, call.request);
}

}  // namespace zenip::server::http
