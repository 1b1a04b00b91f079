/*
 * Fetches one address by going through redirects hop by hop, with a fresh check of the address
 * before each request. Each hop passes through check_hop, which settles host, port and IP address,
 * and then request_once, which makes curl connect to that address only. The curl callbacks fill
 * one Exchange per request, and the loop in fetch_link_preview reads its status to go on, give up
 * or return the page. All hops share one deadline and one value of fetch_era, both taken before
 * the first request. The era counter is the only state shared between fetches, apart from the
 * one-time start of curl.
 */
#include "links/page_fetch.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/build_info.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/http_status.hpp"
#include "core/text.hpp"
#include "links/link_kind.hpp"

namespace zenip::links {
namespace {

using Clock = std::chrono::steady_clock;

// One preview's time on other hosts, over every hop: a host that accepts and never
// answers costs this much, and no more however often it sends on.
constexpr std::chrono::milliseconds whole_fetch_limit{20'000};

// Raised by stop_fetches: a transfer begun under an older count gives up.
std::atomic<std::uint64_t> fetch_era{0};

// Figma hands out pictures from its storage hosts; they are let through by host,
// over https only, and their addresses are still checked like every other.
constexpr std::string_view figma_storage_hosts[] = {"s3-alpha.figma.com", "figma-alpha-api.s3.us-west-2.amazonaws.com"};

// Fetches may run on several threads at once, so call_once lets one of them set up curl while the
// others wait. It has to come before the first curl_easy_init.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the handle and both lists for one request. curl keeps only pointers to the lists, so they
// have to live until the transfer is over; the destructor covers every early return.
struct CurlHandle {
  CURL* handle = curl_easy_init();
  curl_slist* resolve = nullptr;
  curl_slist* headers = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(resolve);
    curl_slist_free_all(headers);
    if (handle) curl_easy_cleanup(handle);
  }
};

// Accepts space and tab besides the printable characters, and refuses other control characters,
// DEL and every byte above 0x7e. An empty text passes.
bool visible_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c > 0x7e) return false;
  }
  return true;
}

// curl hands over header lines with their line ending, so "\r\n" goes along with the blanks.
std::string_view trim_header(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// What one request gave: the last response's status and headers, the body as far as
// it was read.
struct Exchange {
  // The most bytes the body may hold. on_body keeps body.size() at or below it, so the subtraction
  // there cannot wrap.
  std::size_t limit = 0;
  unsigned status = 0;
  std::optional<std::string> location;
  std::optional<std::string> content_type;
  std::string body;
  // Set for a picture that reached the limit, which is useless in part; the fetch then fails.
  bool too_large = false;
  // Set when any other body was shortened to the limit; what was read still counts as a good
  // answer.
  bool cut = false;
  // Borrowed from the caller, which must keep it alive until the transfer ends.
  const FetchNetwork* network = nullptr;
  std::uint16_t port = 0;
  // Tells a refusal by on_open_socket apart from an ordinary failed connection, since curl's own
  // code does not name the cause.
  bool refused_socket = false;
  std::uint64_t era = 0;
};

// A result other than 0 makes curl abort with CURLE_ABORTED_BY_CALLBACK. curl also calls this
// while no data moves, so a silent host does not hold up a stop.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Exchange*>(user)->era == fetch_era.load() ? 0 : 1;
}

// Called once for each header line. It returns the full length in every case, because curl takes
// any other count as an error and ends the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (after 100 Continue, say): only the last one counts.
    exchange.location.reset();
    exchange.content_type.reset();
    auto space = line.find(' ');
    // Takes the three characters after the first space: "HTTP/1.1 404 Not Found" gives 404. A line
    // without a space, or without digits there, gives 0, which counts as a refusal later on.
    exchange.status = space == std::string_view::npos ? 0 : unsigned(std::atoi(std::string(line.substr(space + 1, 3)).c_str()));
    return line.size();
  }
  auto colon = line.find(':');
  // The empty line that ends the headers comes through here.
  if (colon == std::string_view::npos) return line.size();
  std::string name = text::ascii_lowered(trim_header(line.substr(0, colon)));
  std::string_view value = trim_header(line.substr(colon + 1));
  // When a header is repeated within one response, the first one wins.
  if (name == "location" && !exchange.location) exchange.location = std::string(value);
  if (name == "content-type" && !exchange.content_type) exchange.content_type = std::string(value);
  return line.size();
}

bool is_image_type(const Exchange& exchange) {
  return exchange.content_type && text::ascii_lowered(*exchange.content_type).starts_with("image/");
}

// Returning less than was offered makes curl end with CURLE_WRITE_ERROR; request_once uses the
// status and the two flags to tell this from a real failure. With a limit of 100, 90 bytes held
// and 25 arriving, room is 10: a page keeps 10 more and is marked cut, a picture is marked too
// large.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  std::size_t length = size * count;
  // Bodies of redirects and refusals are not read: they would only cost time.
  if (exchange.status < 200 || exchange.status > 299) return 0;
  std::size_t room = exchange.limit - exchange.body.size();
  // Grown by doubling, but never past the limit: an endless body costs the limit at most.
  std::size_t wanted = exchange.body.size() + std::min(length, room);
  if (wanted > exchange.body.capacity()) {
    // With 16,000 bytes held in a capacity of 16,384 and 1,000 arriving, wanted is 17,000 and the
    // capacity becomes 32,768, or the limit if that is lower.
    exchange.body.reserve(std::min(exchange.limit, std::max(exchange.body.capacity() * 2, wanted)));
  }
  if (length < room) {
    exchange.body.append(data, length);
    return length;
  }
  if (is_image_type(exchange)) {
    exchange.too_large = true;
  } else {
    exchange.body.append(data, room);
    exchange.cut = true;
  }
  return 0;  // stops the transfer
}

// curl calls this in place of opening a socket itself, with the address it is about to connect to.
// Only IPv4 and IPv6 are let through; any other family is refused.
curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto& exchange = *static_cast<Exchange*>(user);
  IpAddress ip;
  if (address->family == AF_INET) {
    // The address is copied in network byte order, 4 bytes here and 16 for IPv6, with v6 telling
    // which length counts.
    std::memcpy(ip.bytes.data(), &reinterpret_cast<sockaddr_in*>(&address->addr)->sin_addr, 4);
  } else if (address->family == AF_INET6) {
    ip.v6 = true;
    std::memcpy(ip.bytes.data(), &reinterpret_cast<sockaddr_in6*>(&address->addr)->sin6_addr, 16);
  } else {
    exchange.refused_socket = true;
    return CURL_SOCKET_BAD;
  }
  // The last word: whatever curl was about to connect to passes the same policy.
  if (!exchange.network->allow(ip, exchange.port)) {
    exchange.refused_socket = true;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype, address->protocol);
}

// The host must match a listed name exactly, so a subdomain of one does not pass.
bool figma_storage(const boost::urls::url_view& url) {
  if (url.scheme() != "https") return false;
  for (auto host : figma_storage_hosts) {
    if (url.encoded_host() == host) return true;
  }
  return false;
}

// Where this hop may connect: the checked addresses, or the refusal.
struct Target {
  std::string host;  // as curl sees it in the address
  std::uint16_t port = 0;
  IpAddress address;
};

// Checks the text of the address before any name is looked up, then every address the name leads
// to. It runs anew for each hop, since a redirect may point anywhere.
std::expected<Target, std::string> check_hop(const std::string& current, const FetchNetwork& network) {
  std::string refusal = current + " is not on the open web";
  auto parsed = boost::urls::parse_uri(current);
  if (!parsed) return std::unexpected(refusal);
  if (!public_page_link(current) && !figma_storage(*parsed)) return std::unexpected(refusal);
  Target target;
  // This form of the host leaves out the brackets of an IPv6 literal, which read_ip_address and
  // the resolver then get as a bare address.
  target.host = std::string(parsed->encoded_host_address());
  if (parsed->has_port()) {
    target.port = parsed->port_number();
  } else {
    target.port = parsed->scheme() == "https" ? 443 : 80;
  }
  std::vector<IpAddress> addresses;
  // A literal address needs no lookup, but still goes through the same policy below.
  if (auto literal = read_ip_address(target.host)) {
    addresses.push_back(*literal);
  } else {
    try {
      addresses = network.resolve(target.host);
    } catch (const Error& error) {
      return std::unexpected(current + ": " + error.message());
    }
  }
  if (addresses.empty()) return std::unexpected(current + ": no address");
  for (const auto& address : addresses) {
    // One refused address refuses the whole host, even if the others would pass.
    if (!network.allow(address, target.port)) return std::unexpected(refusal);
  }
  // Only the first address is tried; there is no falling back to the next when it does not answer.
  target.address = addresses.front();
  return target;
}

std::string user_agent() { return std::string("Mozilla/5.0 (compatible; zenip/") + std::string(build::version) + ")"; }

// One GET, to the checked address only.
std::expected<Exchange, std::string> request_once(const std::string& current, const Target& target, std::size_t limit,
                                                  const FetchNetwork& network, Clock::time_point deadline,
                                                  std::uint64_t era) {
  CurlHandle curl;
  if (!curl.handle) return std::unexpected(current + ": the HTTP client could not start");
  Exchange exchange;
  exchange.limit = limit;
  exchange.network = &network;
  exchange.port = target.port;
  exchange.era = era;
  // What earlier hops have left over: after 15 seconds of redirects this request gets 5,000 ms,
  // and its connect limit shrinks from 10,000 to 5,000 ms as well.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::steady_now()).count();
  // This has to return before the options are set, because curl reads a timeout of 0 as no limit
  // at all.
  if (left <= 0) return std::unexpected(current + ": no answer in " + std::to_string(whole_fetch_limit.count() / 1000) + " seconds");
  std::string literal = ip_text(target.address);
  if (!read_ip_address(target.host)) {
    std::string pin = target.host + ":" + std::to_string(target.port) + ":" + literal;
    curl.resolve = curl_slist_append(curl.resolve, pin.c_str());
    curl_easy_setopt(curl.handle, CURLOPT_RESOLVE, curl.resolve);
  }
  curl.headers = curl_slist_append(curl.headers, "Accept: text/html,application/xhtml+xml,image/*;q=0.9,*/*;q=0.5");
  std::string agent = user_agent();
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* h = curl.handle;
  curl_easy_setopt(h, CURLOPT_URL, current.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  // Following by itself, curl would skip check_hop for the next address, so redirects go back to
  // the loop in fetch_link_preview.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");  // a proxy would connect where we did not check
  // seam: timed wait: the network's limit
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(10'000L, long(left)));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left));  // seam: timed wait: the network's limit
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &exchange);
  // Keeps curl from using signals for its timeouts, which would not work with transfers on several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  CURLcode code = curl_easy_perform(h);
  // A write error that on_body caused is a normal end: a 404 with a body stops this way, and the
  // caller still needs its status for the message.
  bool stopped_by_us = code == CURLE_WRITE_ERROR && (exchange.cut || exchange.too_large ||
                                                     exchange.status < 200 || exchange.status > 299);
  // Comes before the general error, which would report only that the connection failed.
  if (exchange.refused_socket) return std::unexpected(current + " is not on the open web");
  if (code == CURLE_ABORTED_BY_CALLBACK) return std::unexpected(current + ": the server is stopping");
  if (code != CURLE_OK && !stopped_by_us) {
    std::string reason = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code));
    return std::unexpected(current + ": " + reason);
  }
  return exchange;
}

std::optional<std::string> follow(const std::string& current, const std::optional<std::string>& location) {
  if (!location || !visible_ascii(*location)) return std::nullopt;
  auto base = boost::urls::parse_uri(current);
  auto reference = boost::urls::parse_uri_reference(*location);
  if (!base || !reference) return std::nullopt;
  boost::urls::url resolved;
  if (!boost::urls::resolve(*base, *reference, resolved)) return std::nullopt;
  return std::string(resolved.buffer());
}

}  // namespace

std::expected<FetchedPage, std::string> fetch_link_preview(std::string_view address, std::size_t limit,
                                                           const FetchNetwork& network) {
  init_curl_once();
  std::string first(address);
  std::string current = first;
  const auto deadline = clock::steady_now() + whole_fetch_limit;
  // Read once for all hops, so a stop that falls between two requests still ends the next one.
  const auto era = fetch_era.load();
  for (int hops = 0;; ) {
    // The first request runs with hops at 0 and the fifth redirect with hops at 5; a sixth
    // redirect arrives with 6 and is refused. That makes six requests at most.
    if (hops > most_redirects) {
      return std::unexpected(first + " sent on more than " + std::to_string(most_redirects) + " times");
    }
    ++hops;
    auto target = check_hop(current, network);
    if (!target) return std::unexpected(target.error());
    auto exchange = request_once(current, *target, limit, network, deadline, era);
    if (!exchange) return std::unexpected(exchange.error());
    unsigned status = exchange->status;
    // Any 3xx is treated as a redirect, so one without a Location, such as 304, ends as "sent on
    // to nowhere".
    if (status >= 300 && status <= 399) {
      auto next = follow(current, exchange->location);
      if (!next) return std::unexpected(current + " sent on to nowhere");
      current = *next;
      continue;
    }
    if (status >= 200 && status <= 299) {
      if (exchange->too_large) {
        return std::unexpected(current + " is larger than " + std::to_string(limit) + " bytes");
      }
      FetchedPage page;
      page.address = current;
      if (exchange->content_type && visible_ascii(*exchange->content_type))
        page.content_type = text::ascii_lowered(*exchange->content_type);
      page.body = std::move(exchange->body);
      return page;
    }
    std::string phrase(http_status::reason_phrase(static_cast<std::uint16_t>(status)));
    return std::unexpected(current + " answered " + std::to_string(status) + (phrase.empty() ? "" : " " + phrase));
  }
}

// Each fetch compares the count with the one it began under, so a single step ends all the running
// ones and there is no flag to set back.
void stop_fetches() { fetch_era.fetch_add(1); }

}  // namespace zenip::links
