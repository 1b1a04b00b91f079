#pragma once
// The one answer of every route that sends a file from disk. The route finds the file
// (and answers a failed lookup itself); this decides the content type, the headers
// that keep a served document from acting with the application's rights, and whether
// to send the whole file or one byte range of at most 4 MiB. It never fails: every
// problem becomes an answer (404 "the file went away" when the file cannot be read).
//
// Conditional requests are not answered: no ETag or Last-Modified, and If-None-Match,
// If-Modified-Since and If-Range are not read. A file is sent "no-cache", except at an
// address that names its content: a query's "v" (the first) equal to the FNV-1a 64
// checksum of the whole file sent (16 lower-case hex digits, as the pages give a book's
// pictures, web/src/views/page.ts) lets the browser keep it a year without asking again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "server/async/task.hpp"
#include "server/http/message.hpp"

namespace zenip::server::async {
class Runtime;
}

namespace zenip::server::http {

inline constexpr std::uint64_t largest_range_part = 4'194'304;

// What a Range header asks of a file of some size.
struct WholeFile {};
struct PartOfFile {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // included
  bool operator==(const PartOfFile&) const = default;
};
struct Unsatisfiable {};
using RangePlan = std::variant<WholeFile, PartOfFile, Unsatisfiable>;

// Only a single "bytes=" range in visible ASCII is answered as a range; anything else
// (several ranges, "Bytes=", unreadable numbers, last before first) asks for the whole
// file. A part is cut to 4 MiB.
RangePlan plan_range(std::optional<std::string_view> range, std::uint64_t size);

// The value of the first "v" of a request's query, as written.
std::optional<std::string_view> named_checksum(std::string_view query);

// The policy of a served file: a PDF, audio or video may run in a frame of the pages;
// everything else is sandboxed.
std::string_view file_security_policy(std::string_view content_type);

// Reads on the runtime's blocking pool; only `range` of the request is read.
async::Task<HttpResponse> serve_file(async::Runtime& runtime, std::filesystem::path path, const HttpRequest& request);

}  // namespace zenip::server::http
