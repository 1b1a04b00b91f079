/*
 * Answers HTTP requests on the loopback address by looking the path up in a fixed list of cases,
 * so that a pull can run without the real service. For each request the handler finds out which
 * header form carried the token, lets `route` choose a status and body, and sends them back as
 * JSON. The styles answer hands out node ids, and the nodes answer accepts those ids back, which
 * lets a client go from one to the other. No answer depends on earlier requests; the only thing
 * that grows is the request record in the loopback server, from which `seen` is built.
 */
#pragma once
// A stand-in for Figma's REST API on 127.0.0.1: one request per connection, answered
// by path and by the header form the token came in. It serves the fixture file
// AbC123 to the Bearer form only (the other form gets 403 "Invalid token"), with 81
// text styles, and a few keys that fail: Deny1 (401), Gone1 (404), Empty1 (an empty
// 200), NoMeta1 (variables answered, meta 404).
#include <string>
#include <utility>
#include <vector>

#include "core/fs.hpp"
#include "core/json.hpp"
#include "figma_fixture.hpp"
#include "support/loopback_http.hpp"

namespace zenip::figma::testing {

// What a test checks about one recorded request. `bearer` is false both for the other header form
// and for a request with no token.
struct SeenRequest {
  std::string target;  // "/v1/files/..."
  bool bearer = false;
};

class FigmaApiServer {
 public:
  // The handler captures nothing and calls only static methods, so it needs no finished object
  // while `server_` is still being constructed.
  FigmaApiServer()
      : server_([](const zenip::testing::LoopbackRequest& request, zenip::testing::LoopbackReply& reply) {
          const auto [bearer, plain] = token_forms(request);
          auto [status, body] = route(request.target(), bearer, plain);
          reply.send(zenip::testing::http_answer(status, "Content-Type: application/json\r\n", body));
        }) {}
  // What stands for "https://api.figma.com".
  std::string base() const { return server_.base(); }
  // Builds a new list from the recorded requests on each call, so a test can compare the count
  // before and after a step.
  std::vector<SeenRequest> seen() {
    std::vector<SeenRequest> seen;
    for (const auto& request : server_.requests()) seen.push_back({request.target(), token_forms(request).first});
    return seen;
  }

  // One more than the 80 ids a pull puts in one nodes request, so a pull needs a second request
  // holding a single id.
  static constexpr int text_styles = 81;

 private:
  // Whether the token came in the Bearer form, and whether in the X-Figma-Token form.
  static std::pair<bool, bool> token_forms(const zenip::testing::LoopbackRequest& request) {
    // The texts searched for are all lower case, so this relies on the folded head having header
    // values folded too. The leading line break ties a match to the start of a header line.
    const std::string head = request.folded_head();
    return {head.find("\r\nauthorization: bearer figd-secret") != std::string::npos,
            head.find("\r\nx-figma-token: figd-secret") != std::string::npos};
  }

  static std::pair<int, std::string> route(const std::string& target, bool bearer, bool plain) {
    // The order of the checks matters. The keys that fail come before the Bearer check, so they
    // answer both header forms alike, and a client that tries both sees the same failure twice.
    if (!bearer && !plain) return {403, R"({"status":403,"err":"Invalid token"})"};
    // The second line, `more`, lets a test see that an error message quotes only the first line of
    // a body.
    if (target.starts_with("/v1/files/Deny1/")) return {401, "{\"status\":401,\"err\":\"Unauthorized\"}\nmore"};
    if (target.starts_with("/v1/files/Gone1/")) return {404, R"({"status":404,"err":"Not found"})"};
    if (target.starts_with("/v1/files/Empty1/")) return {200, ""};
    if (target == "/v1/files/NoMeta1/variables/local") return {200, R"({"meta":{}})"};
    if (target == "/v1/files/NoMeta1/meta") return {404, "no"};
    if (target == "/v1/files/NoMeta1/styles") return {200, R"({"meta":{"styles":[]}})"};
    if (!target.starts_with("/v1/files/AbC123/")) return {404, R"({"status":404,"err":"Not found"})"};
    if (!bearer) return {403, R"({"status":403,"err":"Invalid token"})"};
    // Keeps the slash, so `/v1/files/AbC123/meta` leaves `/meta`.
    const std::string rest = target.substr(std::string("/v1/files/AbC123").size());
    if (rest == "/variables/local") return {200, fs::read_file(figma_fixtures / "pulled" / "AbC123" / "variables.json")};
    if (rest == "/meta") return {200, R"({"file":{"name":"Kit \"One\""}})"};
    if (rest == "/styles") return {200, styles_answer()};
    // 11 is the length of `/nodes?ids=`; what follows is the comma-separated list of ids.
    if (rest.starts_with("/nodes?ids=")) return {200, nodes_answer(rest.substr(11))};
    return {404, "{}"};
  }

  static std::string node_id(int n) { return "10:" + std::to_string(n); }

  // One FILL style stands before the text styles and must not be counted by a pull. Names repeat
  // after 40, so `Style 0` belongs to nodes 10:0, 10:40 and 10:80, which makes the order of equal
  // names visible.
  static std::string styles_answer() {
    json::array styles;
    styles.push_back(json::object{{"style_type", "FILL"}, {"node_id", "9:9"}, {"name", "Red"}});
    for (int n = 0; n < text_styles; ++n) {
      styles.push_back(json::object{{"style_type", "TEXT"}, {"node_id", node_id(n)}, {"name", "Style " + std::to_string(n % 40)}});
    }
    return json::to_compact(json::object{{"meta", json::object{{"styles", styles}}}});
  }

  // Splits the ids at commas and gives each the same text node. For `10:0,10:1` the first round
  // takes `10:0` and moves to position 5; the second finds no comma, takes the rest and stops.
  static std::string nodes_answer(const std::string& ids) {
    json::object nodes;
    std::size_t start = 0;
    while (start <= ids.size()) {
      const auto comma = ids.find(',', start);
      const std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      // The line height and letter spacing carry float noise on purpose: a pull has to write them
      // as `24px` and -0.48. Of the two variable bindings only the one to `V:5` appears in a
      // pulled style.
      nodes[id] = json::object{
          {"document",
           json::object{{"style", json::object{{"fontFamily", "Inter"},
                                               {"fontWeight", 400},
                                               {"fontSize", 16},
                                               {"lineHeightUnit", "PIXELS"},
                                               {"lineHeightPx", 23.99999},
                                               {"letterSpacing", -0.4800000190734863}}},
                        {"boundVariables",
                         json::object{{"fontSize", json::array{json::object{{"id", "V:5"}}}},
                                      {"fontFamily", json::object{{"id", "Elsewhere:1"}}}}}}}};
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return json::to_compact(json::object{{"nodes", nodes}});
  }

  zenip::testing::LoopbackHttp server_;
};

}  // namespace zenip::figma::testing
