/*
 * Turns a path and a request into an HTTP answer in two trips to the blocking pool: one for the
 * file's size, one for its bytes. Between them plan_range settles, from the size and the Range
 * header, whether the whole file, one part or a 416 is due. Both trips report through optionals
 * that stay empty on failure, and an empty one becomes the 404. Headers come last, because the
 * long cache life depends on the bytes actually read.
 */
#include "server/http/file_response.hpp"

#include <fcntl.h>

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string>
#include <system_error>

#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "server/async/runtime.hpp"
#include "core/content_type.hpp"

namespace zenip::server::http {

namespace {

std::string_view trim_blank(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The blocking steps, built outside the coroutine (its frame keeps only the
// std::function).
std::function<void()> read_size(const std::filesystem::path& path, std::optional<std::uint64_t>& size) {
  // Holds references only: `path` and `size` must outlive the run of the returned function.
  return [&path, &size] {
    std::error_code error;
    auto found = fs::file_size(path, error);
    if (!error) size = found;
  };
}

// A null `part` means the whole file. `bytes` is set only after a complete read, so an empty file
// gives an empty string while a failure leaves no value.
std::function<void()> read_bytes(const std::filesystem::path& path, const PartOfFile* part,
                                 std::optional<std::string>& bytes) {
  return [&path, part, &bytes] {
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer.
    const fs::OwnedFd in = fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (!in) return;
    std::string content;
    if (part) {
      // Both ends are included: 100 to 199 is 100 bytes. If the file shrank since its size was
      // read, the read comes up short and is dropped, as the headers would promise bytes that are
      // not there.
      const std::size_t size = part->last - part->first + 1;
      if (fs::read_at(in.get(), content, size, part->first) != 0 || content.size() != size) return;
    } else if (fs::read_all(in.get(), content) != 0) {
      return;
    }
    bytes = std::move(content);
  };
}

HttpResponse file_went_away() { return text_response(404, "the file went away"); }

void add_file_headers(HttpResponse& response, const std::filesystem::path& path, bool lasting) {
  std::string type(content_type::guess_content_type(path.string()));
  // The policy is derived from `type` before `type` is moved into its header.
  std::string policy(file_security_policy(type));
  response.add_header("content-type", std::move(type));
  response.add_header("cache-control", lasting ? "private, max-age=31536000, immutable" : "no-cache");
  response.add_header("content-security-policy", std::move(policy));
  response.add_header("accept-ranges", "bytes");
}

}  // namespace

// Reads three forms. For a file of 1000 bytes, "bytes=0-99" gives 0 to 99, "bytes=900-" gives 900
// to 999, and "bytes=-200", the last 200 bytes, gives 800 to 999.
RangePlan plan_range(std::optional<std::string_view> range, std::uint64_t size) {
  if (!range || !is_visible_ascii(*range)) return WholeFile{};
  std::string_view text = trim_blank(*range);
  if (!text.starts_with("bytes=")) return WholeFile{};
  text.remove_prefix(6);
  if (text.find(',') != std::string_view::npos) return WholeFile{};
  auto dash = text.find('-');
  if (dash == std::string_view::npos) return WholeFile{};
  std::string_view first_text = trim_blank(text.substr(0, dash));
  std::string_view last_text = trim_blank(text.substr(dash + 1));
  // Guards the subtraction, which would wrap around for an empty file; the check of `start` below
  // then refuses the range anyway.
  const std::uint64_t final_byte = size == 0 ? 0 : size - 1;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  if (!first_text.empty()) {
    auto first = text::parse_decimal(first_text);
    if (!first) return WholeFile{};
    start = *first;
    // Stands for an open end; the minimum below brings it, like any end past the file, down to the
    // final byte.
    std::uint64_t last = UINT64_MAX;
    if (!last_text.empty()) {
      auto parsed = text::parse_decimal(last_text);
      if (!parsed || *parsed < start) return WholeFile{};
      last = *parsed;
    }
    end = std::min(last, final_byte);
  } else {
    if (last_text.empty()) return WholeFile{};
    auto suffix = text::parse_decimal(last_text);
    if (!suffix) return WholeFile{};
    if (*suffix == 0) return Unsatisfiable{};
    // Asking for the last 1500 of 1000 bytes starts at 0, where the plain subtraction would wrap
    // around.
    start = *suffix > size ? 0 : size - *suffix;
    end = final_byte;
  }
  // Past this check `start` lies within the file, so `end` is never below it and a part holds at
  // least one byte.
  if (start >= size) return Unsatisfiable{};
  // For "bytes=0-" on a file of 10,000,000 bytes the part ends at 4,194,303; the client asks again
  // for the rest.
  end = std::min(end, start + (largest_range_part - 1));
  return PartOfFile{start, end};
}

// Goes through the pairs between "&" signs: "a=1&v=x&v=y" gives "x", and "rev=1" does not count. A
// bare "v=" gives an empty value, not none.
std::optional<std::string_view> named_checksum(std::string_view query) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.starts_with("v=")) return pair.substr(2);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string_view file_security_policy(std::string_view content_type) {
  bool framed = content_type == "application/pdf" || content_type.starts_with("audio/") ||
                content_type.starts_with("video/");
  return framed ? "frame-ancestors 'self'" : "sandbox; frame-ancestors 'self'";
}

async::Task<HttpResponse> serve_file(async::Runtime& runtime, std::filesystem::path path, const HttpRequest& request) {
  std::optional<std::uint64_t> size;
  // An exception is swallowed on purpose of the checks that follow: `size` is then still empty,
  // which is all they look at.
  try {
    std::function<void()> work = read_size(path, size);
    co_await runtime.run_blocking(std::move(work));
  } catch (...) {
  }
  if (!size) co_return file_went_away();

  RangePlan plan = plan_range(request.header("range"), *size);
  if (std::holds_alternative<Unsatisfiable>(plan)) {
    HttpResponse response;
    response.status = 416;
    response.add_header("content-range", "bytes */" + std::to_string(*size));
    co_return response;
  }

  std::optional<std::string> bytes;
  // Points into `plan`, which therefore has to stay unchanged until the answer is built.
  const PartOfFile* part = std::get_if<PartOfFile>(&plan);
  try {
    std::function<void()> work = read_bytes(path, part, bytes);
    co_await runtime.run_blocking(std::move(work));
  } catch (...) {
  }
  if (!bytes) co_return file_went_away();

  // An address naming the very bytes sent stays theirs: the browser keeps them, and a
  // page drawn again (a reload, another tab) shows them without asking anew.
  const auto checksum = named_checksum(request.query());
  // The checksum covers a whole file, so a part is not compared. A request without "v" skips the
  // hashing.
  const bool lasting = !part && checksum && *checksum == text::fnv1a64_hex(*bytes);
  HttpResponse response;
  add_file_headers(response, path, lasting);
  if (part) {
    response.status = 206;
    response.add_header("content-range", "bytes " + std::to_string(part->first) + "-" + std::to_string(part->last) +
                                             "/" + std::to_string(*size));
  }
  // Moved last, since the checksum above reads the bytes.
  response.body = std::move(*bytes);
  co_return response;
}

}  // namespace zenip::server::http
