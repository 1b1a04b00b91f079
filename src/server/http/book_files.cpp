#include "server/http/book_files.hpp"

#include <boost/asio/awaitable.hpp>
#include <charconv>
#include <functional>
#include <string>
#include <system_error>

#include "book/book_file.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "server/http/file_response.hpp"
#include "server/documents/book_file_lookup.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server::http {

namespace {

std::optional<model::Document> open_book(ServerState& state, std::string_view document) {
  auto found = find_document_copy(state, document);
  if (!found || found->format != "book") return std::nullopt;
  return found;
}

std::optional<std::uint64_t> index_number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::filesystem::path> book_file(ServerState& state, std::string_view document, std::string_view path) {
  auto book = open_book(state, document);
  if (!book) return std::nullopt;
  auto found = resolve_book_file(book->path, path, {});
  // Not inside the book: it may be a file the book shows from outside.
  if (!found) found = resolve_book_file(book->path, path, files_shown_outside(state, book->path));
  // A book opened at / holds /proc and /dev too; their files are never a book's.
  if (found && !fs::is_plain_regular_file(*found)) return std::nullopt;
  return found;
}

std::optional<std::filesystem::path> book_resource_file(ServerState& state, std::string_view document,
                                                        std::uint64_t index) {
  auto book = open_book(state, document);
  std::error_code error;
  if (!book || !fs::is_directory(book->path, error)) return std::nullopt;
  const std::optional<std::string> text = fs::read_regular_file(book->path / "zenip.toml");
  if (!text) return std::nullopt;
  auto config = book::parse_book_config(*text);
  if (!config || index >= config->resources.size()) return std::nullopt;
  const auto& entry = config->resources[index];
  if (!entry.path) return std::nullopt;
  auto place = (book->path / *entry.path).lexically_normal();
  // The book's own file names it, but the book may come from anyone: a device, a
  // kernel file (/proc/self/environ) or a link to one is no resource.
  if (is_private_env_file(place) || !fs::is_plain_regular_file(place)) return std::nullopt;
  if (is_private_env_file(fs::canonical(place, error))) return std::nullopt;
  return place;
}

async::Task<HttpResponse> serve_book_file(RouteCall call) {
  // The lookup tests files and, for a file outside the book folder, loads the book:
  // blocking work, kept off the threads that serve requests.
  std::optional<std::filesystem::path> file;
  auto state = call.state;
  const std::string document(call.param("document"));
  const std::string path(call.param("path"));
  std::function<void()> work = [&] { file = book_file(*state, document, path); };
  co_await call.runtime->run_blocking(std::move(work));
  if (!file) co_return text_response(404, "no such file in this book");
  co_return co_await serve_file(*call.runtime, *file, call.request);
}

async::Task<HttpResponse> serve_book_resource(RouteCall call) {
  auto index = index_number(call.param("index"));
  if (!index) co_return text_response(400, "the resource number is no unsigned decimal number");
  std::optional<std::filesystem::path> file;
  auto state = call.state;
  const std::string document(call.param("document"));
  std::function<void()> work = [&] { file = book_resource_file(*state, document, *index); };
  co_await call.runtime->run_blocking(std::move(work));
  if (!file) co_return text_response(404, "no such resource in this book");
  co_return co_await serve_file(*call.runtime, *file, call.request);
}

}  // namespace zenip::server::http
