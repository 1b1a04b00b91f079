#pragma once
// A real server in a child process on a temporary home folder, and a line client
// that speaks the local socket's protocol to it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace zenip::testing {

// `zenip server run` (or another zenip command) with ZENIP_HOME = home. Output goes to
// a log file of its own beside the home folder (a command run against a server on the
// same home never shares the server's).
//
// A server still running at the end of the scope is stopped with SIGTERM, as a user
// stops it; a command is killed. Every server must end well, however the test stopped
// it (SIGTERM, `server.stop`, or this scope): the test fails when it ended by a signal
// (a crash, or killed because it did not end in two minutes), or with an exit code
// other than 0 that the test never took through wait_exit. Only a server started with
// Ending::killed_on_purpose may end by the SIGKILL the test sent it.
class ServerProcess {
 public:
  enum class Ending {
    clean,              // exits by itself, with the code the test takes, or 0
    killed_on_purpose,  // the test may kill it with SIGKILL, as a crash or power cut would
  };

  // `env`: variables to set (an empty value unsets); ZENIP_NOW and ZENIP_URL are unset
  // unless given, ZENIP_PORT is 0 (any free port) unless given.
  ServerProcess(std::filesystem::path home, std::map<std::string, std::string> env = {},
                std::vector<std::string> args = {"server", "run"},
                std::filesystem::path program = ZENIP_BINARY, Ending ending = Ending::clean);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The server running on `home` now that this process did not start itself: one a
  // command (`zenip open`, a bare `zenip`) or a script started in the background, named
  // by the pid in the home's runtime.json; nothing when none runs there. `log`: where its
  // output went, if anywhere. It is ended and judged as one started here: stopped with
  // SIGTERM at the end of its scope, and the test fails unless it ended well. Its exit
  // status is known when it is this process's child, which a server started in the
  // background becomes once its parent is gone if adopt_background_servers() was called
  // before; otherwise what can be seen is judged: that it ended within two minutes of
  // its stop, and removed its runtime.json as a server that ends well does.
  static std::unique_ptr<ServerProcess> running_on(const std::filesystem::path& home,
                                                   const std::filesystem::path& log = {},
                                                   Ending ending = Ending::clean);
  // Fails the test unless the server `what` (as the failure names it) ended well by its wait status `status`, as
  // taken by another process (a script that started and stopped it): the same judgment
  // as for the servers this process ends.
  static void expect_ended_well(const std::string& what, int status, const std::string& log = {});

  // Waits until the log says it listens (true) or the process ended (false).
  bool wait_listening();
  // Waits for the end; the exit code (128 + signal when killed by one), which the test
  // must look at: for a server, a code not taken here has to be 0.
  [[nodiscard]] int wait_exit();
  void signal(int number);
  // Waits for the end of a server the test has stopped itself (by `server.stop`, say),
  // sending it nothing more; killed, stuck, after two minutes. Judged at the end of the scope.
  void wait_stopped();
  std::string log() const;
  int pid() const { return pid_; }

 private:
  std::filesystem::path home_;
  std::filesystem::path log_path_;
  // Waits for the end (killing it, stuck, after two minutes) and keeps its status.
  void reap();
  // Fails the test when the server did not end well.
  void check_ending();

  ServerProcess() = default;  // running_on's
  // How the ending falls short, if it does (empty: it ended well).
  static std::string ending_fault(int status, bool stuck, bool killed_by_test, Ending ending, bool code_taken);

  std::string command_line_;  // as the failures name it
  bool server_ = false;       // `server run`, not another command
  bool adopted_ = false;      // found running, started by another process
  Ending ending_ = Ending::clean;
  int pid_ = -1;
  std::optional<int> status_;
  bool code_taken_ = false;     // the test took the exit code through wait_exit
  bool killed_by_test_ = false;  // the test sent SIGKILL
  bool left_its_files_ = false;  // one found running ended, not our child, leaving its runtime.json
  int pidfd_ = -1;               // of one found running
  void send(int number);
  bool stuck_ = false;           // killed here because it did not end
};

// Makes this process the parent of the servers that commands and scripts it runs start
// in the background, once the process that started each has gone, so that their exit
// status can be taken (ServerProcess::running_on). Children of this kind the test does
// not wait for stay zombies until reaped: call it only where something reaps them.
void adopt_background_servers();

// Runs `stop` (`zenip server stop`, say) on the server a command started in the
// background on `home`, if one runs there, and fails the test unless it ended well
// after it, as ServerProcess::running_on judges it (its log is the home's
// zenip-server.log). Without a server there, only runs `stop`.
void stop_background_server(const std::filesystem::path& home, const std::function<void()>& stop);

class LineClient {
 public:
  // Connects to 127.0.0.1:port; sends nothing yet.
  explicit LineClient(std::uint16_t port);
  // Connects to the server of `home` and sends its token line.
  static LineClient to(const std::filesystem::path& home);
  LineClient(LineClient&& other) noexcept;
  ~LineClient();

  void send(std::string_view bytes);
  // The next line without its line feed; none when the server closed the connection
  // or nothing came within `limit`.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // True when the server closes the connection within `limit` without sending more.
  bool closed_by_server(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Sends {"id":<next>,"method":..,"params":..} and reads to the reply with that id,
  // waiting up to `limit` for each line.
  json::value call(std::string_view method, const json::value& params = nullptr,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  void close();
  // Ends the sending side only: the server reads the end of the stream while this
  // side still reads its replies.
  void close_sending();

 private:
  int fd_ = -1;
  std::string buffer_;
  unsigned next_id_ = 1;
};

// The parsed reply line; fails the test when it is no JSON.
json::value reply_of(const std::optional<std::string>& line);

}  // namespace zenip::testing
