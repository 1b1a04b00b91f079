/*
 * Runs a real server process for tests and talks to it over two routes: a line client kept open
 * for reply, call and error, and a fresh HTTP connection for each rpc. The constructor fills the
 * temporary folder, starts the server, then creates the session and opens the document. Both ways
 * of restarting keep the home folder and replace the process and the client, so the port may
 * change. The old client is dropped before the old server, and a new one is made only once the new
 * server listens.
 */
#include "support/conversation_server.hpp"

namespace zenip::testing {

ConversationServer::ConversationServer(std::string_view fixture, std::map<std::string, std::string> env)
    : env_(std::move(env)) {
  // emplace leaves an entry that is already there, so a ZENIP_NOW passed in env wins over
  // fixed_now.
  env_.emplace("ZENIP_NOW", fixed_now);
  std::filesystem::create_directories(dir_ / "home");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / fixture, book(),
                        std::filesystem::copy_options::recursive);
  start();
  call("session.create", json::object{{"name", "work"}, {"cwd", book().string()}});
  call("document.open", json::object{{"path", book().string()}, {"session", "work"}});
}

ConversationServer::~ConversationServer() = default;

void ConversationServer::start(const std::function<void()>& while_stopped) {
  // Both pointers are null on the constructor's call, so the stop is skipped then. A wrong exit
  // code only marks the test as failed: the restart still goes ahead.
  if (client_ && server_) {
    reply("server.stop", nullptr);
    EXPECT_EQ(server_->wait_exit(), 0) << server_->log();
  }
  client_.reset();
  server_.reset();
  if (while_stopped) while_stopped();
  server_ = std::make_unique<ServerProcess>(home(), env_, std::vector<std::string>{"server", "run", "--port", "0"},
                                          ZENIP_BINARY, ServerProcess::Ending::killed_on_purpose);
  if (!server_->wait_listening()) throw std::runtime_error("the server did not start: " + server_->log());
  client_ = std::make_unique<LineClient>(LineClient::to(home()));
}

void ConversationServer::crash_and_start() {
  client_.reset();
  server_->signal(SIGKILL);
  EXPECT_EQ(server_->wait_exit(), 128 + SIGKILL) << server_->log();
  server_.reset();
  server_ = std::make_unique<ServerProcess>(home(), env_, std::vector<std::string>{"server", "run", "--port", "0"},
                                          ZENIP_BINARY, ServerProcess::Ending::killed_on_purpose);
  if (!server_->wait_listening()) throw std::runtime_error("the server did not start: " + server_->log());
  client_ = std::make_unique<LineClient>(LineClient::to(home()));
}

json::value ConversationServer::reply(std::string_view method, const json::value& params) {
  return client_->call(method, params);
}

json::value ConversationServer::call(std::string_view method, const json::value& params) {
  json::value answer = reply(method, params);
  const auto* result = answer.as_object().if_contains("result");
  if (result == nullptr) throw std::runtime_error(std::string(method) + ": " + json::to_compact(answer));
  return *result;
}

json::object ConversationServer::error(std::string_view method, const json::value& params) {
  json::value answer = reply(method, params);
  const auto* error = answer.as_object().if_contains("error");
  if (error == nullptr) throw std::runtime_error(std::string(method) + " did not fail: " + json::to_compact(answer));
  return error->as_object();
}

json::value ConversationServer::rpc(const json::value& body) {
  // The server is started with port 0, which leaves the choice to the system, so the real port is
  // read anew for each call.
  auto info = json::parse(read_text(home() / "runtime.json"));
  const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
  std::string text = json::to_compact(body);
  std::string request = "POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(text.size()) + "\r\n\r\n" + text;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot reach /api/rpc");
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string response;
  char buffer[4096];
  // The request asks for Connection: close, so the end of the stream marks the end of the answer.
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, got);
  ::close(fd);
  auto split = response.find("\r\n\r\n");
  if (split == std::string::npos) throw std::runtime_error("no HTTP answer: " + response);
  // The 4 skips the \r\n\r\n after the headers. The status line is not looked at, so an HTTP error
  // with a JSON body is returned like any other answer.
  return json::parse(response.substr(split + 4));
}

std::string ConversationServer::log() const { return server_ ? server_->log() : std::string(); }

}  // namespace zenip::testing
