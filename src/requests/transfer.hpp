#pragma once
// Carrying one prepared request to its server and bringing back the answer: the book's
// cookies added, redirects followed one by one (each recorded as a hop, each answer's
// Set-Cookie headers taken into the jar), and the body read within its limits: at most
// 50 MiB kept, text bodies over 2 MiB given only in part, audio and video answers to a
// plain GET left to the pages' player (`streamed`). A body longer than the part given
// goes to a spool file as it arrives (see body_spool.hpp), not into memory.
//
// A redirect to another origin drops the request's own Authorization and Cookie
// headers; the scheme is part of the origin, so https -> http on one host drops them
// too and no credential travels in clear after a downgrade.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/requests/http_exchange.hpp"
#include "requests/body_spool.hpp"
#include "requests/http_client.hpp"

namespace zenip::requests {

using model::http::Hop;
using model::http::Outgoing;
using model::http::Progress;
using model::http::Received;

inline constexpr std::uint64_t body_bytes_kept = 52'428'800;
inline constexpr std::uint64_t text_body_given = 2'097'152;
inline constexpr std::size_t redirects_followed = 10;

// The book's cookie jar as the transfer sees it.
struct JarAccess {
  std::function<std::optional<std::string>(std::string_view url)> cookie_header;
  std::function<std::optional<std::string>(std::string_view set_cookie, std::string_view url)> store;
};

using ProgressReporter = std::function<void(const Progress&)>;
// Opens the spool a long body is written to; fails (zenip::Error) when it cannot, and
// the body is then read but not kept.
using SpoolOpener = std::function<BodySpool()>;

struct TransferResult {
  Outgoing first_sent;
  std::vector<Hop> hops;
  std::optional<Received> answer;
  // The kept bytes when the answer is `apart`: in memory when they fit the given part,
  // else in the spool (none when it could not be opened).
  std::optional<std::string> body;
  std::optional<BodySpool> body_file;
  std::optional<std::string> failure;
  std::optional<std::vector<std::string>> stored;  // none without a jar
  Outgoing last_request;
};

TransferResult transfer_request(HttpClient& client, Outgoing request, const JarAccess* jar,
                                const ProgressReporter& report, const SpoolOpener& open_spool = {});

// The request of the next pass after a redirect answer `status` from `current_url`.
Outgoing redirected_request(const Outgoing& request, std::string_view current_url, std::string_view new_url,
                            std::uint16_t status);

// The request is ready to go: its method, URL and headers can be sent. The failure
// text otherwise.
std::optional<std::string> check_outgoing_request(const Outgoing& request);

// A plain GET answered 200 with audio or video: the pages play it in ranges.
bool is_streamed_response(const Outgoing& request, const Progress& head);
bool is_binary_media_type(std::string_view content_type);
bool is_audio_or_video(std::string_view content_type);
// "1023 B", "1.0 kB", "1.5 MB of 3.0 MB".
std::string progress_size_text(const Progress& progress);

}  // namespace zenip::requests
