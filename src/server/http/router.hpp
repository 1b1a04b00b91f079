#pragma once
// The front door's router: routes of one method each under a path template, a GET
// fallback for every path no template names, per-route body limits, and the router's
// own refusals (405 with `allow`, 413).
//
// A template is `/`-separated segments: literal segments match exactly (case
// included), `{name}` matches one non-empty segment, and a last `{*name}` matches the
// rest of the path, slashes included, at least one character. Parameters reach the
// handler percent-decoded. The first template that matches decides the route whatever
// the method; a GET route also answers HEAD (the transport drops the body).
//
// Built once at server start and read-only afterwards: shared by every connection
// without a lock.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/async/task.hpp"
#include "server/http/message.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::http {

inline constexpr std::size_t default_body_limit = 2'097'152;
inline constexpr std::size_t upload_body_limit = 67'108'864;

// What a handler receives: its own handle of the state, the request (body read up to
// the route's limit) and the path parameters by name.
struct RouteCall {
  std::shared_ptr<ServerState> state;
  async::Runtime* runtime = nullptr;  // for blocking work
  HttpRequest request;
  std::map<std::string, std::string, std::less<>> params;

  const std::string& param(std::string_view name) const;
};

using Handler = std::function<async::Task<HttpResponse>(RouteCall)>;
// A route's look at the request's head before its body is read: a refusal ends the
// request there (the body is never read).
using HeadCheck = std::function<std::optional<HttpResponse>(const HttpRequest& head)>;

// How a route words the refusal of a body it could not collect: over its limit
// (`too_large`), or cut short for `cause`. None: the front door's own words.
using BodyRefusal = HttpResponse (*)(bool too_large, std::string_view cause);

// Where a request goes, decided from its method and path before its body is read.
struct RouteChoice {
  const Handler* handler = nullptr;  // none: the answer is `refusal`
  std::map<std::string, std::string, std::less<>> params;
  std::size_t body_limit = default_body_limit;
  std::optional<HttpResponse> refusal;    // 405 with `allow`
  const HeadCheck* head_check = nullptr;  // the route's, when it has one
  BodyRefusal body_refusal = nullptr;     // the route's, when it has one
};

class Router {
 public:
  void add(std::string method, std::string_view path_template, Handler handler,
           std::size_t body_limit = default_body_limit, HeadCheck head_check = {});
  // A route whose body is JSON read into a record (server/http/json_body.hpp): refused
  // by its head without a JSON media type, its body never read then, and a body it
  // cannot collect refused in that reader's words.
  void add_json(std::string method, std::string_view path_template, Handler handler);
  // Takes over the routes of `other` (after this router's own); its fallback is dropped.
  void merge(Router other);
  // The GET-only handler of every path that no template names.
  void set_fallback(Handler handler);

  RouteChoice choose(std::string_view method, std::string_view path) const;

 private:
  struct Segment {
    enum class Kind { literal, one, rest } kind;
    std::string text;  // the literal, or the parameter's name
  };
  struct Route {
    std::string method;
    std::vector<Segment> segments;
    Handler handler;
    std::size_t body_limit;
    HeadCheck head_check;
    BodyRefusal body_refusal = nullptr;
  };
  static std::optional<std::map<std::string, std::string, std::less<>>> match(const Route& route,
                                                                              std::string_view path);

  std::vector<Route> routes_;
  std::optional<Handler> fallback_;
};

// %XX escapes decoded to their bytes; a `%` not followed by two hexadecimal digits stays.
std::string percent_decode(std::string_view text);

}  // namespace zenip::server::http
