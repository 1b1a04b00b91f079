#pragma once
// The front door: the route table of the local HTTP server behind the request guard.
// The transport reads a request's head, asks `admit` (the guard's refusal or the
// router's 405 end the request there, before any body is read), reads the body up to
// the chosen route's limit (413 past it, through `body_refusal`), then `serve`s it. Every
// answer of a request the guard let through carries the guard's headers.
//
// Routes of this server: POST /api/rpc, GET /api/ws, the book file and resource routes,
// and the web front end for every other GET. Paths of routes that later parts of the
// server add (attachments, uploads, plugin files, ...) are answered as unmatched paths
// until those routes are registered.
#include <memory>
#include <optional>

#include "server/http/router.hpp"
#include "server/http/web_assets.hpp"

namespace zenip::server::http {

class FrontDoor {
 public:
  FrontDoor(std::shared_ptr<ServerState> state, async::Runtime& runtime, Router router);

  struct Admission {
    std::optional<HttpResponse> answer;  // set: send it, read no body
    RouteChoice choice;
  };
  Admission admit(const HttpRequest& head) const;
  // The answer to a body over the chosen route's limit (`too_large`), or one not
  // collected whole for `cause`.
  HttpResponse body_refusal(const RouteChoice& choice, bool too_large, std::string_view cause) const;
  // Runs the chosen handler on the whole request.
  async::Task<HttpResponse> serve(const RouteChoice& choice, HttpRequest request) const;

  std::shared_ptr<ServerState> state_handle() const { return state_; }

 private:
  std::shared_ptr<ServerState> state_;
  async::Runtime* runtime_;
  Router router_;
};

// The route table, built once at server start. `assets` is the web front end
// (web_asset_table() in the program).
std::shared_ptr<const FrontDoor> build_router(std::shared_ptr<ServerState> state, async::Runtime& runtime,
                                              WebAssetTable assets = web_asset_table());

}  // namespace zenip::server::http
