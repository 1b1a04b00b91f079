#pragma once
// The app channel: a loopback port of the app's own, published with a random token
// in app.sock ("<port> <token>\n", mode 0600, replaced atomically), on which `zenip`
// asks the running app to open a page (`open`), come to the front (`raise`), name its
// console program (`info`) or drive its update (`update`).
//
// A client sends the token line first; each connection checks it on its own thread
// within one 5 s deadline for the whole line (at most 257 bytes count), so a slow
// client holds up nobody else. Then every line is one JSON message and gets one answer
// line, a compact object with its keys in ascending order:
//   {"ok":true}  {"cli":"/usr/lib/zenip/zenip","ok":true}  {"ok":true,"state":{...}}
//   {"error":"expected open or raise","ok":false}
//
//   AppChannel channel(path, actions);   // binds, writes app.sock; serves until destroyed
//   ...
//   channel.remove_file();               // at exit: only while app.sock still holds our token
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "core/fs.hpp"
#include "core/json.hpp"
#include "desktop/address.hpp"

namespace zenip::desktop {

// What the messages do in the app. Implemented by the shell; tests give their own.
class ChannelActions {
 public:
  virtual ~ChannelActions() = default;
  // The console program beside the app.
  virtual std::string cli_path() = 0;
  // Runs "check", "install" or "state" and gives the update state value afterwards.
  virtual json::value update(std::string_view word) = 0;
  virtual std::optional<Url> known_server_url() = 0;
  // Hand the window work to the main thread; the failure text when that is gone.
  virtual std::optional<std::string> post_open(const Url& address) = 0;
  virtual std::optional<std::string> post_raise() = 0;
};

// The answer object to one message line.
json::object channel_answer(std::string_view line, ChannelActions& actions);

// Reads the token line from `fd` within `limit` for the whole line and compares it,
// trimmed, in constant time. False on a wrong token, a line over 257 bytes, the end
// of the stream or the deadline.
bool check_channel_token(int fd, std::string_view token, std::chrono::milliseconds limit);

class AppChannel {
 public:
  // Binds 127.0.0.1:0, makes the token and publishes app.sock at `path` (its folder
  // made, an old file replaced). Fails with the cause; the caller reports "zenip:
  // could not listen on <path>: <cause>".
  AppChannel(std::filesystem::path path, ChannelActions& actions,
             std::chrono::milliseconds token_limit = std::chrono::milliseconds(5000));
  // Stops accepting, ends open connections and waits for their threads.
  ~AppChannel();
  AppChannel(const AppChannel&) = delete;
  AppChannel& operator=(const AppChannel&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  const std::filesystem::path& path() const { return path_; }
  // Removes app.sock when it still holds this channel's token (a later app with the
  // same home may have replaced it).
  void remove_file() const;

 private:
  struct Connections {
    std::mutex lock;
    std::condition_variable idle;
    std::set<int> open;
    bool stopping = false;
  };

  void accept_loop();
  void serve(fs::OwnedFd connection);

  std::filesystem::path path_;
  ChannelActions& actions_;
  std::chrono::milliseconds token_limit_;
  fs::OwnedFd listener_;
  fs::OwnedFd wake_;  // an eventfd that ends the accept loop
  std::uint16_t port_ = 0;
  std::string token_;
  std::shared_ptr<Connections> connections_ = std::make_shared<Connections>();
  std::thread acceptor_;
};

}  // namespace zenip::desktop
