#pragma once
// The files of an open book that the pages show: any regular file inside the book
// folder (GET /api/file/{document}/{*path}) and the files the book lists as its
// resources in zenip.toml (GET /api/resource/{document}/{index}/{*name}). Both answer
// with serve_file.
//
// What the file route keeps out: a path that leaves the book by ".." (or "@up"), by
// percent-encoded dots, by an absolute path or through a link, unless it names a file
// the book shows from outside (a linked page's file, or one such a page refers to);
// folders; and every file whose name ends
// in ".private.env.json" (any letter case: the request runner's private environments
// hold secrets), which is refused on the resource route too, although a resource may
// otherwise lie outside the book.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "server/http/router.hpp"
#include "server/documents/book_file_lookup.hpp"

namespace zenip::server::http {

// The lookups of the two routes: the document by id or path (under the state lock only
// for the copy), then the file work without it. None for an unknown document or one
// that is no book.
std::optional<std::filesystem::path> book_file(ServerState& state, std::string_view document, std::string_view path);
std::optional<std::filesystem::path> book_resource_file(ServerState& state, std::string_view document,
                                                        std::uint64_t index);

async::Task<HttpResponse> serve_book_file(RouteCall call);
async::Task<HttpResponse> serve_book_resource(RouteCall call);

}  // namespace zenip::server::http
