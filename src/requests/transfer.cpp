/*
 * Carries a request through as many passes as its redirects need and shapes the last answer for
 * its reader. transfer_request() runs the loop: it adds the jar's cookies, checks the request,
 * lets send_pass() do the exchange, stores the answer's cookies and either ends or builds the next
 * request with redirected_request(). Within a pass an AnswerReader takes the head first, then the
 * pieces, and its finish() decides whether the body goes into the answer, into memory beside it or
 * into the spool. A failure ends the loop with no answer, but the hops and stored cookies gathered
 * so far stay in the result.
 */
#include "requests/transfer.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <algorithm>
#include <chrono>
#include <fmt/format.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/http_status.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "core/utf8_check.hpp"

namespace zenip::requests {
namespace {

using Clock = std::chrono::steady_clock;
// The head is reported at once and later pieces no more often than this. Bytes that come after the
// last report show only in the finished answer.
constexpr auto report_interval = std::chrono::milliseconds(250);

const model::http::Header* first_header(const std::vector<model::http::Header>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (text::equals_ascii_caseless(header.name, name)) return &header;
  }
  return nullptr;
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

// Other 3xx statuses, such as 300 and 304, end the transfer as plain answers even when they carry
// a Location header.
bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port as the URL library holds them, a default port counting as none.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

// Gives none for text that does not parse, which redirected_request() treats as a different
// origin. Scheme and host are lowered because their case carries no meaning, so https with port
// 443 equals HTTPS without a port, while http on port 443 stays different from both.
std::optional<Origin> origin_of(std::string_view url) {
  auto parsed = boost::urls::parse_uri_reference(url);
  if (!parsed) return std::nullopt;
  Origin origin{text::ascii_lowered(parsed->scheme()), text::ascii_lowered(parsed->encoded_host()), std::string(parsed->port())};
  if ((origin.scheme == "http" && origin.port == "80") || (origin.scheme == "https" && origin.port == "443")) {
    origin.port.clear();
  }
  return origin;
}

// Takes out what the jar added before, then joins the jar's value to a Cookie header the request
// already has instead of adding a second one: `a=1` and a jar value of `b=2` go out as `a=1; b=2`.
// The `jar` mark lets redirected_request() drop the header, so that the next pass asks the jar
// again for its own URL.
void add_jar_cookies(Outgoing& request, const std::string& jar_value) {
  std::erase_if(request.headers, [](const model::http::Header& h) { return h.jar; });
  for (auto& header : request.headers) {
    if (text::equals_ascii_caseless(header.name, "cookie")) {
      header.value += "; " + jar_value;
      header.jar = true;
      return;
    }
  }
  request.headers.push_back({"Cookie", jar_value, true});
}

// The current URL must be absolute, the location may be relative: from the path /a/b, a location
// of `c` leads to /a/c. None means it could not be resolved, and the caller then keeps the
// redirect answer as the final one.
std::optional<std::string> resolved_location(std::string_view current, std::string_view location) {
  auto base = boost::urls::parse_uri(current);
  auto reference = boost::urls::parse_uri_reference(location);
  if (!base || !reference) return std::nullopt;
  boost::urls::url target;
  if (!boost::urls::resolve(*base, *reference, target)) return std::nullopt;
  return std::string(target.buffer());
}

std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  if (bytes < 1048576) return fmt::format("{:.1f} kB", static_cast<double>(bytes) / 1024.0);
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1048576.0);
}

// The longest beginning of `text` of at most `limit` bytes that ends at a character
// boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut would
  // split a character, so it moves back: for the bytes 61 62 E2 82 AC and a limit of 3, text[3] is
  // 82, the cut moves to 2, and the two bytes 61 62 are given.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// What of a body stays in memory: the part a text answer gives, and the bytes that
// tell where its last character ends. A longer body goes to the spool.
constexpr std::size_t body_head_bytes = text_body_given + 4;

// Reading one answer: what the wire callbacks fill in. The body's head stays in
// memory; once the body outgrows it, every kept byte goes to the spool as it comes.
// A binary body has no use for its head once spilled (it is given only apart), so it
// keeps none then, and one announced longer than the head goes to the spool from its
// first byte.
struct AnswerReader {
  const Outgoing* request = nullptr;
  const ProgressReporter* report = nullptr;
  const SpoolOpener* open_spool = nullptr;
  Progress progress;
  std::string head;  // the body's first bytes, all of it when no spool was opened
  std::uint64_t kept = 0;
  std::optional<BodySpool> spool;
  bool spilled = false;  // the body outgrew the head (kept in the spool, when it opened)
  bool binary = false;
  text::Utf8Check utf8;
  bool streamed = false;
  Clock::time_point last_report;

  BodyChoice on_head(const ResponseHead& head_seen) {
    progress = {};
    progress.status = head_seen.status;
    progress.status_text = std::string(http_status::reason_phrase(head_seen.status));
    progress.headers = head_seen.headers;
    progress.total = head_seen.length;
    // This needs the status and headers set just above. A streamed answer returns before the
    // body's state is prepared or progress reported, and finish() accordingly looks at neither
    // head nor spool for it.
    streamed = is_streamed_response(*request, progress);
    if (streamed) return BodyChoice::skip;
    const auto* type = first_header(progress.headers, "content-type");
    binary = type && is_binary_media_type(type->value);
    head.clear();
    kept = 0;
    spool.reset();
    spilled = false;
    utf8 = {};
    // An answer without an announced length compares as smaller than the limit, so it starts in
    // memory and spills from keep() if it grows. The reserve below is capped at the head's size,
    // so a huge announced length cannot claim more memory than that.
    if (binary && progress.total > body_head_bytes) spill();
    else head.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(progress.total.value_or(0), body_head_bytes)));
    (*report)(progress);
    last_report = clock::steady_now();
    return BodyChoice::read;
  }

  // Returning false stops the reading, and this happens only once a byte beyond the limit has
  // come. With 52,428,790 bytes kept, a piece of 20 adds 10 to the kept ones and brings `received`
  // to 52,428,810, which finish() reports as truncated. A body of exactly 52,428,800 bytes is
  // whole and not truncated.
  bool on_piece(std::string_view piece) {
    if (kept < body_bytes_kept) keep(piece.substr(0, static_cast<std::size_t>(body_bytes_kept - kept)));
    progress.received += piece.size();
    if (progress.received > body_bytes_kept) return false;
    const auto now = clock::steady_now();
    if (now - last_report >= report_interval) {
      (*report)(progress);
      last_report = now;
    }
    return true;
  }

  void keep(std::string_view bytes) {
    kept += bytes.size();
    if (!binary) utf8.feed(bytes);
    // Spilling comes before this piece is written or added to the head, because spill() copies the
    // head into the spool: the other way round, the bytes would be doubled or out of order there.
    // A text body goes on filling its head after the spill, since finish() cuts the given part
    // from it.
    if (!spilled && head.size() + bytes.size() > body_head_bytes) spill();
    if (spool) spool->write(bytes);
    if (spilled && binary) return;
    if (head.size() < body_head_bytes) head.append(bytes.substr(0, std::min(bytes.size(), body_head_bytes - head.size())));
  }

  // The body outgrew its head: the spool takes what the head holds and all that follows.
  void spill() {
    spilled = true;
    // `spilled` is already set here, so without a spool the opening is not tried again for each
    // piece, and finish() does not hand out the partial head as if it were the whole body.
    if (open_spool == nullptr || !*open_spool) return;
    try {
      spool.emplace((*open_spool)());
      spool->write(head);
    } catch (const Error& error) {
      log::warn("zenip::http", "cannot keep the body: {}", error.what());
    }
    if (binary) head = std::string();
  }

  // The answer once the body ended (or reading stopped at the limit).
  Received finish(std::optional<std::string>& body_out, std::optional<BodySpool>& spool_out) {
    Received answer;
    answer.status = progress.status;
    answer.status_text = progress.status_text;
    answer.headers = progress.headers;
    if (streamed) {
      answer.base64 = true;
      answer.streamed = true;
      answer.size = progress.total.value_or(0);
      return answer;
    }
    // Bytes that are not valid UTF-8 are kept apart like a binary type, whatever the Content-Type
    // says.
    if (binary || !utf8.valid()) {
      answer.base64 = true;
      answer.apart = true;
    } else if (kept > text_body_given) {
      answer.body = std::string(utf8_prefix(head, text_body_given));
      answer.apart = true;
    } else {
      answer.body = head;
    }
    answer.truncated = progress.received > kept;
    // When reading stopped at the limit, the announced length still tells the real size:
    // 60,000,000 announced gives that size although fewer bytes were received.
    answer.size = progress.total ? std::max(progress.received, *progress.total) : progress.received;
    if (answer.apart && spilled) spool_out = std::move(spool);
    // Without a spill the head is the whole body. This also covers a text just over the given
    // part: of 2,097,154 bytes the answer holds at most 2,097,152, and all of them go out here.
    if (answer.apart && !spilled) body_out = std::move(head);
    return answer;
  }
};

// One pass on the wire: the answer, or the failure that ends the transfer.
struct PassResult {
  std::optional<Received> answer;
  std::optional<std::string> body;
  std::optional<BodySpool> body_file;
  std::optional<std::string> failure;
};

// The callbacks refer to the reader and the arguments on this stack frame, so the client must not
// call them after exchange() returns. On a failure whatever was read is dropped and `answer` stays
// empty; without one, `answer` is set, which transfer_request() relies on.
PassResult send_pass(HttpClient& client, const Outgoing& request, const ProgressReporter& report,
                     const SpoolOpener& open_spool) {
  AnswerReader reader;
  reader.request = &request;
  reader.report = &report;
  reader.open_spool = &open_spool;
  WireCallbacks callbacks;
  callbacks.on_head = [&](const ResponseHead& head) { return reader.on_head(head); };
  callbacks.on_piece = [&](std::string_view piece) { return reader.on_piece(piece); };
  callbacks.size_text = [&] { return progress_size_text(reader.progress); };
  const WireResult wire = client.exchange({request.method, request.url, request.headers, request.body}, callbacks);
  PassResult pass;
  if (wire.failure) {
    pass.failure = wire.failure;
    return pass;
  }
  pass.answer = reader.finish(pass.body, pass.body_file);
  return pass;
}

void store_cookies(const JarAccess& jar, const Received& answer, const std::string& url,
                   std::vector<std::string>& stored) {
  for (const auto& header : answer.headers) {
    if (!text::equals_ascii_caseless(header.name, "set-cookie")) continue;
    // An entry the jar returns nothing for is not listed as stored.
    if (auto entry = jar.store(header.value, url)) stored.push_back(std::move(*entry));
  }
}

}  // namespace

bool is_audio_or_video(std::string_view content_type) {
  const std::string type = text::ascii_lowered(content_type);
  return type.size() > 5 && (type.starts_with("audio/") || type.starts_with("video/"));
}

bool is_binary_media_type(std::string_view content_type) {
  // The parameters are cut off because the application types are compared whole: `application/pdf;
  // x=1` must match too. Every image type counts as binary, even image/svg+xml, which is text.
  const std::string type = text::ascii_lowered(content_type.substr(0, content_type.find(';')));
  if (type.size() > 5 && (type.starts_with("image/") || type.starts_with("audio/") || type.starts_with("video/"))) {
    return true;
  }
  return type.starts_with("font/") || type == "application/octet-stream" || type == "application/gzip" ||
         type == "application/pdf" || type == "application/zip";
}

bool is_streamed_response(const Outgoing& request, const Progress& head) {
  if (!text::equals_ascii_caseless(request.method, "get") || head.status != 200) return false;
  // A request with its own Range header asks for particular bytes, so its body is read like any
  // other.
  if (first_header(request.headers, "range") != nullptr) return false;
  const auto* type = first_header(head.headers, "content-type");
  return type != nullptr && is_audio_or_video(type->value);
}

std::string progress_size_text(const Progress& progress) {
  if (progress.total) return size_text(progress.received) + " of " + size_text(*progress.total);
  return size_text(progress.received);
}

std::optional<std::string> check_outgoing_request(const Outgoing& request) {
  if (!is_token(request.method)) return fmt::format("{} is no HTTP method", request.method);
  auto parsed = boost::urls::parse_uri(request.url);
  if (!parsed) return fmt::format("{}: {}", request.url, parsed.error().message());
  const std::string scheme = text::ascii_lowered(parsed->scheme());
  if (scheme != "http" && scheme != "https") return fmt::format("{} is no http or https URL", request.url);
  for (const auto& header : request.headers) {
    if (!is_token(header.name)) return fmt::format("`{}` is no header name", header.name);
    // The unsigned type matters: as a signed char, a byte above 127 would be negative and refused
    // as a control character. Tab is allowed, while CR and LF are refused, so a value cannot begin
    // another header line.
    for (unsigned char c : header.value) {
      if ((c < 32 && c != 9) || c == 127) return fmt::format("the value of {} cannot go into a header", header.name);
    }
  }
  return std::nullopt;
}

Outgoing redirected_request(const Outgoing& request, std::string_view current_url, std::string_view new_url,
                            std::uint16_t status) {
  // 303 turns every method into GET, 301 and 302 only POST. A PUT answered with 302 is therefore
  // sent again as PUT with its body, as is any method after 307 or 308. Where the body is dropped,
  // the two headers describing it go as well.
  const bool to_get = status == 303 || ((status == 301 || status == 302) && request.method == "POST");
  const auto from = origin_of(current_url);
  const auto to = origin_of(new_url);
  const bool same_origin = from && to && *from == *to;
  Outgoing next;
  next.method = to_get ? "GET" : request.method;
  next.url = std::string(new_url);
  for (const auto& header : request.headers) {
    if (header.jar) continue;
    if (!same_origin && (text::equals_ascii_caseless(header.name, "cookie") ||
                         text::equals_ascii_caseless(header.name, "authorization"))) {
      continue;
    }
    if (to_get && (text::equals_ascii_caseless(header.name, "content-length") ||
                   text::equals_ascii_caseless(header.name, "content-type"))) {
      continue;
    }
    next.headers.push_back(header);
  }
  if (!to_get) next.body = request.body;
  return next;
}

TransferResult transfer_request(HttpClient& client, Outgoing request, const JarAccess* jar,
                                const ProgressReporter& report, const SpoolOpener& open_spool) {
  const auto started = clock::steady_now();
  TransferResult result;
  if (jar) result.stored.emplace();
  for (bool first = true;; first = false) {
    // Checked before the jar is asked, so that the jar sees only URLs that parse.
    if (auto parsed = boost::urls::parse_uri(request.url); !parsed) {
      if (first) result.first_sent = request;
      result.failure = fmt::format("{}: {}", request.url, parsed.error().message());
      break;
    }
    if (jar) {
      if (auto value = jar->cookie_header(request.url)) add_jar_cookies(request, *value);
    }
    // Recorded after the jar's cookies were added, so both copies show the headers as they go out,
    // and before the check, so a refused request can still be shown.
    if (first) result.first_sent = request;
    result.last_request = request;
    if (auto problem = check_outgoing_request(request)) {
      result.failure = std::move(problem);
      break;
    }
    PassResult pass = send_pass(client, request, report, open_spool);
    if (pass.failure) {
      result.failure = std::move(pass.failure);
      break;
    }
    // Done for redirect answers too, and before the next pass, so that a cookie set by a login's
    // 302 is already sent to the page it leads to.
    if (jar) store_cookies(*jar, *pass.answer, request.url, *result.stored);
    const auto* location = first_header(pass.answer->headers, "location");
    std::optional<std::string> next_url;
    if (is_redirect(pass.answer->status) && location) next_url = resolved_location(request.url, location->value);
    if (!next_url) {
      // The clock started before the first pass, so the time covers all redirects.
      pass.answer->ms = static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(clock::steady_now() - started).count());
      result.answer = std::move(pass.answer);
      result.body = std::move(pass.body);
      result.body_file = std::move(pass.body_file);
      break;
    }
    // Ten hops are followed, so at most eleven requests go out; a redirect in the eleventh answer
    // fails.
    if (result.hops.size() >= redirects_followed) {
      result.failure = fmt::format("more than {} redirects", redirects_followed);
      break;
    }
    result.hops.push_back({pass.answer->status, *next_url});
    request = redirected_request(request, request.url, *next_url, pass.answer->status);
  }
  return result;
}

}  // namespace zenip::requests
