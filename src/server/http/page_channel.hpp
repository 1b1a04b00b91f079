#pragma once
// The pages' WebSocket, /api/ws: every open page holds one. The server greets it with
// "hello" (the cursor and the status), then pushes every committed event ("event"),
// tells a page that fell behind the event channel how many it missed ("lagged"), and
// passes on what the tab registry queues for it ("show"). The page answers a "show"
// with "shown" and reports focus and visibility with "presence"; anything else it
// sends is ignored, without an answer and without closing the connection.
//
// Each message is one text frame holding one compact JSON object.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "model/events/event.hpp"
#include "server/async/task.hpp"
#include "server/http/message.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::http {

// The upgraded connection as the channel sees it; the transport implements it.
class PageSocket {
 public:
  virtual ~PageSocket() = default;
  // The next text frame; none at the end of the stream or on a read error (other
  // frames are skipped).
  virtual async::Task<std::optional<std::string>> read_text() = 0;
  // One text frame; false when the send failed. One send at a time.
  virtual async::Task<bool> send_text(std::string text) = 0;
  // Ends the connection at once; a read or send in progress fails.
  virtual void close() = 0;
};

// The user agent is visible ASCII and contains "zenip-app/" (the desktop app's web
// views put it after the usual browser tokens).
bool is_app_user_agent(std::optional<std::string_view> user_agent);

// The handshake checks of GET /api/ws, in order (405, then 400s); the accepting answer
// is 101 with `upgrade_is_app` set, which the transport completes.
HttpResponse handle_ws_upgrade(const HttpRequest& request);

// A text frame from the page with tab id `tab`: "shown" confirms a show request,
// "presence" stores the flags; anything else is ignored.
void handle_page_message(ServerState& state, std::uint64_t tab, std::string_view text);

// Every page gets the same event: the text is made by the first connection that sends
// it and reused by the others (one event is kept, held so its address is not reused).
// One per server (its Features); its own lock.
class LastEventText {
 public:
  std::string text_of(const std::shared_ptr<const model::Event>& event);

 private:
  std::mutex mutex_;
  std::shared_ptr<const model::Event> last_;
  std::shared_ptr<const std::string> last_text_;
};

std::string hello_message(ServerState& state);
std::string event_message(const model::Event& event);
std::string lagged_message(std::uint64_t missed, std::uint64_t cursor);

// The life of one page connection: registers the tab, subscribes to the events, sends
// the hello, then serves the page, its queue and the events until one of them ends or
// a send fails; then closes the socket and removes the tab.
async::Task<void> serve_events_websocket(std::shared_ptr<ServerState> state, std::optional<Peer> peer, bool is_app,
                                         std::shared_ptr<PageSocket> socket);

}  // namespace zenip::server::http
