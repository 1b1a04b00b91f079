#pragma once
// The head of an answer as it goes on the wire: the status line, the answer's own
// headers in their order, then the connection's and the length's. Written as one text
// the answer's body follows, so that the transport sends both with one call instead of
// walking a header table per answer.
#include <cstddef>
#include <string>
#include <string_view>

#include "server/http/message.hpp"

namespace zenip::server::http {

struct HeadFraming {
  unsigned version = 11;  // the request's: 10 for HTTP/1.0, 11 for HTTP/1.1
  bool keep_alive = true;
  std::size_t content_length = 0;
};

// `reason` is the status's reason phrase. A header value's CR and LF are written as
// spaces: no value can end the head early or add a header of its own.
std::string response_head(const HttpResponse& response, std::string_view reason, const HeadFraming& framing);

}  // namespace zenip::server::http
