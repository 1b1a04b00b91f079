/*
 * Runs HTTP exchanges on libcurl handles and turns curl's callbacks into a head, body pieces and
 * at most one failure text. `exchange` takes a handle from the client's idle list, gives curl a
 * `WireState` on its own stack and blocks in `curl_easy_perform`. Meanwhile `on_header` collects
 * the head, `on_body` passes pieces to the sender and `on_tick` watches the waits. A callback
 * stops the transfer by returning a value that curl takes for an error, so the flags in
 * `WireState` decide afterwards whether the end was a failure.
 */
#include "requests/http_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <mutex>

#include "core/build_info.hpp"
#include "core/duration.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::requests {
namespace {

// libcurl's global set-up is once per process, whatever client or server starts first;
// it holds no state of any one of them.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Other 3xx answers, such as 304, are not in the list and so reach the sender as final answers.
bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_connect_failure(CURLcode code) {
  return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
}

// The state of one exchange while curl runs it.
struct WireState {
  // Belongs to the caller of `exchange`, which outlives the transfer because `exchange` blocks.
  const WireCallbacks* callbacks = nullptr;
  bool follows_redirects = false;
  TransferLimits limits;
  std::chrono::steady_clock::time_point started;
  // Set when the final head is in and again with each body piece, so the piece limit measures
  // silence and not the length of the whole body.
  std::chrono::steady_clock::time_point last_piece;
  CURL* curl = nullptr;
  ResponseHead head;
  bool head_done = false;
  bool skipping = false;  // the sender wants no body
  bool stopped = false;   // the sender stopped reading
  std::optional<std::string> failure;
};

void begin_head(WireState& x, std::string_view line) {
  // One transfer can bring several heads (interim answers, redirects); clearing here keeps the
  // headers of an earlier one out of the final head.
  x.head = {};
  // "HTTP/1.1 200 OK": the number after the first blank.
  const auto blank = line.find(' ');
  if (blank != std::string_view::npos) {
    unsigned status = 0;
    // At most three digits are read: in "HTTP/1.1 200 OK" the blank is at 8 and the digits at 9 to
    // 11. The bound also keeps the number within 16 bits.
    for (std::size_t i = blank + 1; i < line.size() && i < blank + 4; ++i) {
      if (line[i] < '0' || line[i] > '9') break;
      status = status * 10 + static_cast<unsigned>(line[i] - '0');
    }
    x.head.status = static_cast<std::uint16_t>(status);
  }
}

void add_header_line(WireState& x, std::string_view line) {
  // The first colon splits the line, so a value with colons of its own, such as a URL, stays
  // whole. A line without a colon is dropped.
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  model::http::Header header;
  header.name = title_case_header_name(text::trim_ascii(line.substr(0, colon)));
  header.value = text::from_utf8_lossy(text::trim_ascii(line.substr(colon + 1)));
  x.head.headers.push_back(std::move(header));
}

bool has_location(const ResponseHead& head) {
  for (const auto& h : head.headers) {
    if (text::equals_ascii_caseless(h.name, "location")) return true;
  }
  return false;
}

// The head is complete: a final answer goes to the sender; false aborts the transfer.
bool finish_head(WireState& x) {
  // Returning before `head_done` is set means the sender does not see this head and the head limit
  // keeps running from `started`, across interim answers and redirects alike.
  if (x.head.status >= 100 && x.head.status < 200) return true;  // an interim answer
  if (x.follows_redirects && is_redirect_status(x.head.status) && has_location(x.head)) return true;
  curl_off_t length = -1;
  // curl reports -1 when no length was announced; `length` then stays unset, which differs from an
  // announced 0.
  if (curl_easy_getinfo(x.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
    x.head.length = static_cast<std::uint64_t>(length);
  }
  x.head_done = true;
  x.last_piece = clock::steady_now();
  if (x.callbacks->on_head(x.head) == BodyChoice::skip) {
    // Returning false makes curl end with an error; this flag lets `exchange` tell the sender's
    // choice from a real failure.
    x.skipping = true;
    return false;
  }
  return true;
}

// curl calls this with one header line at a time, not null-terminated. Any return value other than
// the number of bytes given makes curl abort the transfer. A status line starts a new head, and
// the empty line completes it.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<WireState*>(user);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    begin_head(x, line);
  } else if (line.empty()) {
    if (!finish_head(x)) return 0;
  } else {
    add_header_line(x, line);
  }
  return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& x = *static_cast<WireState*>(user);
  const std::size_t bytes = size * count;
  if (x.skipping) return 0;
  x.last_piece = clock::steady_now();
  if (!x.callbacks->on_piece(std::string_view(data, bytes))) {
    x.stopped = true;
    return 0;
  }
  return bytes;
}

// curl calls this regularly during the transfer, even while no data comes, which is what lets a
// silent server be noticed. One limit applies at a time: before the final head the time since the
// start, after it the time since the last piece. A nonzero return aborts the transfer, and
// `failure` keeps the reason.
int on_tick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& x = *static_cast<WireState*>(user);
  const auto now = clock::steady_now();
  if (!x.head_done && now - x.started >= x.limits.head) {
    x.failure = fmt::format("no response within {} s", seconds_text(x.limits.head));
    return 1;
  }
  if (x.head_done && now - x.last_piece >= x.limits.piece) {
    x.failure = fmt::format("the body stalled after {}: nothing came for {} s", x.callbacks->size_text(),
                            seconds_text(x.limits.piece));
    return 1;
  }
  return 0;
}

std::string curl_failure_text(CURLcode code, const char* detail) {
  std::string text = is_connect_failure(code) ? "could not connect"
                     : code == CURLE_OPERATION_TIMEDOUT ? "timed out"
                                                        : std::string(curl_easy_strerror(code));
  const std::string_view more = detail;
  // The detail is added when it says something new: an unresolved host gives "could not connect: "
  // and curl's own message, while a detail already contained in the text is not repeated.
  if (!more.empty() && text.find(more) == std::string::npos) text += ": " + std::string(more);
  return text;
}

curl_slist* wire_headers(const WireRequest& request) {
  curl_slist* list = nullptr;
  bool has_content_type = false;
  bool has_accept = false;
  for (const auto& header : request.headers) {
    if (text::equals_ascii_caseless(header.name, "content-type")) has_content_type = true;
    if (text::equals_ascii_caseless(header.name, "accept")) has_accept = true;
    const std::string name = title_case_header_name(header.name);
    // curl sends "Name;" as a header with an empty value.
    const std::string line = header.value.empty() ? name + ";" : name + ": " + header.value;
    list = curl_slist_append(list, line.c_str());
  }
  // Nothing the request does not say: curl would add its own defaults otherwise.
  if (!has_content_type) list = curl_slist_append(list, "Content-Type:");
  if (!has_accept) list = curl_slist_append(list, "Accept:");
  list = curl_slist_append(list, "Expect:");
  return list;
}

}  // namespace

// `redirects` and `limits` are set in the constructor and only read afterwards; `mutex` guards
// `idle`. Each exchange works on a handle it has taken out of the list, so several threads can
// send at the same time.
struct HttpClient::Impl {
  Redirects redirects = Redirects::none;
  TransferLimits limits;
  std::mutex mutex;
  std::vector<CURL*> idle;  // handles that keep their connections for the next send

  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* curl = idle.back();
        idle.pop_back();
        // Clears the options of the last send, among them pointers to a header list and a
        // `WireState` that are gone by now. The handle's open connections survive the reset.
        curl_easy_reset(curl);
        return curl;
      }
    }
    init_curl_once();
    return curl_easy_init();
  }
  void give_back(CURL* curl) {
    std::lock_guard lock(mutex);
    // At most 16 idle handles are kept; a further one is closed together with its connections.
    if (idle.size() < 16) idle.push_back(curl);
    else curl_easy_cleanup(curl);
  }
};

HttpClient::HttpClient(Redirects redirects, TransferLimits limits) : impl_(std::make_unique<Impl>()) {
  impl_->redirects = redirects;
  impl_->limits = std::move(limits);
}

// Only idle handles are closed here. One still in use is not in the list, so every `exchange` must
// have returned before the client is destroyed.
HttpClient::~HttpClient() {
  for (CURL* curl : impl_->idle) curl_easy_cleanup(curl);
}

const TransferLimits& HttpClient::limits() const { return impl_->limits; }

WireResult HttpClient::exchange(const WireRequest& request, const WireCallbacks& callbacks) {
  // The extra authority is read here, through the file layer, and handed to curl as
  // bytes: given its path, curl would open the file itself.
  std::string extra_authority;
  if (!impl_->limits.extra_ca_file.empty()) {
    try {
      extra_authority = fs::read_file(impl_->limits.extra_ca_file);
    } catch (const Error& error) {
      return {std::nullopt, error.message()};
    }
  }
  CURL* curl = impl_->take();
  if (curl == nullptr) return {std::nullopt, "the HTTP client could not start"};
  WireState x;
  x.callbacks = &callbacks;
  x.follows_redirects = impl_->redirects == Redirects::follow;
  x.limits = impl_->limits;
  x.curl = curl;
  char detail[CURL_ERROR_SIZE] = {};
  curl_slist* headers = wire_headers(request);
  const std::string user_agent = "zenip/" + std::string(build::version);

  // Keeps curl from using signals for its timeouts, which act on the whole process and do not suit
  // sends on several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (request.body) {
    // The explicit size lets a body contain zero bytes. curl does not copy the data given below,
    // so `request.body` must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
  // seam: timed wait: the network's limit
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(x.limits.connect.count()));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, x.follows_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (!x.limits.extra_ca_file.empty()) {
    // `CURL_BLOB_COPY` makes curl keep its own copy, so this local blob may go away before the
    // transfer runs.
    curl_blob authority{extra_authority.data(), extra_authority.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &authority);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x);
  // The progress callback is off by default; without this line `on_tick` would not run and neither
  // of its limits would apply.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_tick);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &x);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  // Long answers arrive in pieces of this size: the default 16 KiB made one read from the
  // socket and one write to the body file for every 16 KiB of a large body.
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);

  x.started = clock::steady_now();
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  // `detail` lives on this stack frame, so the handle must forget it before going back to the idle
  // list. The characters themselves remain readable below.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  impl_->give_back(curl);

  WireResult result;
  if (x.head_done) result.head = std::move(x.head);
  // The order matters: a limit noticed by `on_tick` also ends curl with an error code, and its own
  // text says more than curl's. An end chosen by the sender is no failure. The head is returned
  // beside a failure if it had arrived.
  if (x.failure) {
    result.failure = std::move(x.failure);
  } else if (code != CURLE_OK && !x.skipping && !x.stopped) {
    const std::string text = curl_failure_text(code, detail);
    result.failure = x.head_done ? fmt::format("the body broke off after {}: {}", callbacks.size_text(), text) : text;
  } else if (!x.head_done && !x.skipping) {
    result.failure = "the server closed the connection without an answer";
  }
  return result;
}

// Only the first letter and those after a '-' are raised; the others stay as written, so
// "x-API-key" gives "X-API-Key".
std::string title_case_header_name(std::string_view name) {
  std::string out(name);
  bool start = true;
  for (char& c : out) {
    if (start) c = text::ascii_upper(c);
    start = c == '-';
  }
  return out;
}

}  // namespace zenip::requests
