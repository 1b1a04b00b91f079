/*
 * Answers the pages with bodies of requests the runner sent, either from a file or by sending the
 * kept request again. Both handlers parse the query, wait for the blocking work on another thread
 * and turn its outcome into an answer. For a stream, `fetch_part` fills a RemotePart and a `gone`
 * flag, from which the handler picks 404, 502 or the remote part itself. That part is gathered in
 * memory before it is passed on, which is why `bounded_range` cuts open-ended requests.
 */
#include "server/http/http_runner_routes.hpp"

#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

#include <functional>

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "core/error.hpp"
#include "core/http_status.hpp"
#include "core/text.hpp"
#include "requests/http_client.hpp"
#include "requests/transfer.hpp"
#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/http/file_response.hpp"
#include "server/http/query_record.hpp"
#include "server/http_runner/http_place.hpp"
#include "server/http_runner/http_runner.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

// What the remote server answered to a kept request sent again (a named type: a
// coroutine's frame holds it).
struct RemotePart {
  // While this is empty there is no answer to pass on, and `failure` gives the reason if one is
  // known.
  std::optional<requests::ResponseHead> head;
  std::string body;
  std::optional<std::string> failure;
};

namespace {

constexpr std::string_view request_gone = "the server no longer has this request, send it again";

// The page's range, bounded: a player asking for everything from some byte gets at
// most one part of largest_range_part bytes, as file routes answer, so the server never
// holds a whole remote recording.
std::string bounded_range(std::optional<std::string_view> asked) {
  // With N for largest_range_part: no header asks for bytes 0 to N-1, and "bytes=500-" for 500 to
  // 500+N-1, both ends included. "bytes=500-999" and the suffix form "bytes=-500" go on as they
  // came. Several ranges, another unit or a text without a dash start at 0.
  std::uint64_t first = 0;
  if (asked && asked->starts_with("bytes=")) {
    const std::string_view spec = asked->substr(6);
    const auto dash = spec.find('-');
    if (dash != std::string_view::npos && spec.find(',') == std::string_view::npos) {
      const std::string_view from = spec.substr(0, dash);
      const std::string_view to = spec.substr(dash + 1);
      if (!from.empty() && !to.empty()) return std::string(*asked);
      if (!from.empty()) first = std::stoull(std::string(from));
      else if (!to.empty()) return std::string(*asked);
    }
  }
  return fmt::format("bytes={}-{}", first, first + largest_range_part - 1);
}

// `gone` and `failure` keep two cases apart: no kept request to send, which becomes a 404, and a
// request that was not let out or got no answer, which becomes a 502.
RemotePart fetch_part(ServerState& state, const std::string& document, const std::optional<std::string>& thread,
                      const std::string& id, std::optional<std::string_view> range, bool& gone) {
  RemotePart part;
  std::optional<model::http::Outgoing> kept;
  try {
    // What counts is whether `thread` is present, not whether it has text: an empty id is still
    // passed on as a thread.
    auto pair = thread ? std::optional(std::make_pair(*thread, std::string())) : std::nullopt;
    const auto files = http_place_files(state, {document, "", std::nullopt, pair, std::nullopt});
    kept = state.features().http_store.find_stream_request(files.place.root, id);
  } catch (const Error&) {
  }
  // An Error from the lookup ends here too and reads as a request no longer kept.
  if (!kept) {
    gone = true;
    return part;
  }
  // The kept request may carry a range of its own; with two Range headers it would be open which
  // one the remote server follows.
  std::erase_if(kept->headers, [](const auto& h) { return text::equals_ascii_caseless(h.name, "range"); });
  kept->headers.push_back({"Range", bounded_range(range), false});
  // The check comes after the new Range is put in, so it covers the headers as they will be sent.
  if (auto problem = requests::check_outgoing_request(*kept)) {
    part.failure = std::move(problem);
    return part;
  }
  requests::WireCallbacks callbacks;
  callbacks.on_head = [&](const requests::ResponseHead& head) {
    part.head = head;
    return requests::BodyChoice::read;
  };
  callbacks.on_piece = [&](std::string_view piece) {
    // The piece is added before the size is tested: a body of exactly largest_range_part still
    // goes on, and one that passes the limit keeps the piece that crossed it.
    part.body.append(piece);
    return part.body.size() <= largest_range_part;
  };
  callbacks.size_text = [&] { return std::to_string(part.body.size()) + " B"; };
  auto wire = state.features().http_store.stream_client().exchange({kept->method, kept->url, kept->headers, kept->body},
                                                                   callbacks);
  if (wire.failure) part.failure = wire.failure;
  return part;
}

std::optional<std::string> first_value(const requests::ResponseHead& head, std::string_view name) {
  for (const auto& header : head.headers) {
    if (text::equals_ascii_caseless(header.name, name)) return header.value;
  }
  return std::nullopt;
}

}  // namespace

const record::Struct& describe(record::Tag<RunnerBodyQuery>) {
  static const record::Struct s =
      record::structure("RunnerBodyQuery", {record::field<&RunnerBodyQuery::thread>("thread")});
  return s;
}

async::Task<HttpResponse> serve_http_body(RouteCall call) {
  std::optional<std::filesystem::path> file;
  auto state = call.state;
  const std::string document(call.param("document"));
  const std::string exchange(call.param("exchange"));
  auto read = read_query<RunnerBodyQuery>(call.request.query());
  if (auto* refusal = std::get_if<HttpResponse>(&read)) co_return std::move(*refusal);
  const auto& thread = std::get<RunnerBodyQuery>(read).thread;
  std::function<void()> work = [&] { file = http_body_file(*state, document, thread, exchange); };
  co_await call.runtime->run_blocking(std::move(work));
  if (!file) co_return text_response(404, "no such response body");
  co_return co_await serve_file(*call.runtime, *file, call.request);
}

async::Task<HttpResponse> stream_http_response(RouteCall call) {
  auto state = call.state;
  const std::string document(call.param("document"));
  const std::string exchange(call.param("exchange"));
  auto read = read_query<RunnerBodyQuery>(call.request.query());
  if (auto* refusal = std::get_if<HttpResponse>(&read)) co_return std::move(*refusal);
  const auto& thread = std::get<RunnerBodyQuery>(read).thread;
  const auto range = call.request.text_header("range");
  RemotePart part;
  bool gone = false;
  // `range` is a view into `call.request` and `thread` refers into `read`; both stay in this frame
  // until the work is done.
  std::function<void()> work = [&] { part = fetch_part(*state, document, thread, exchange, range, gone); };
  co_await call.runtime->run_blocking(std::move(work));
  // Tested first, because `part` is then empty and would otherwise be answered as a 502.
  if (gone) co_return text_response(404, request_gone);
  if (!part.head) co_return text_response(502, part.failure.value_or("the server sent no answer"));
  const auto type = first_value(*part.head, "content-type");
  // A 416 passes whatever its type, since its Content-Range can tell the player the real length.
  // Otherwise a 200 with text/html becomes a 502 saying that audio or video no longer comes, and a
  // 404 with text/html a 502 with "the server answered 404 Not Found".
  if (part.head->status != 416 && !(type && requests::is_audio_or_video(*type))) {
    if (part.head->status >= 200 && part.head->status < 300) {
      co_return text_response(502, "the server no longer sends audio or video here");
    }
    co_return text_response(502, fmt::format("the server answered {} {}", part.head->status,
                                             http_status::reason_phrase(part.head->status)));
  }
  HttpResponse response;
  response.status = part.head->status;
  response.add_header("Cache-Control", "no-cache");
  response.add_header("Content-Security-Policy", "frame-ancestors 'self'");
  // Only these headers cross over, so a cookie the remote server sets does not reach the page.
  for (std::string_view name : {"Content-Type", "Content-Range", "Accept-Ranges", "Last-Modified", "ETag"}) {
    if (auto value = first_value(*part.head, name)) response.add_header(std::string(name), *value);
  }
  response.body = std::move(part.body);
  co_return response;
}

}  // namespace zenip::server::http
