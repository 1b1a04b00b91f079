/*
 * Serves one font of a pulled Figma file by its position. The position is parsed strictly, the
 * settings are loaded and the path looked up on a blocking thread, and the file is then sent. A
 * bad position and a failed lookup end in the same 404.
 */
#include "server/http/font_route.hpp"

#include <boost/asio/awaitable.hpp>

#include <charconv>
#include <functional>

#include "core/home_path.hpp"
#include "figma/block.hpp"
#include "figma/loader.hpp"
#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/http/file_response.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {
namespace {

// The whole text must be digits: "12" gives 12, while "", "-1", "12a" and a number too large for
// size_t give none.
std::optional<std::size_t> font_index(std::string_view text) {
  std::size_t index = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return index;
}

// The font file at that position of the pulled file's settings.
std::optional<std::filesystem::path> font_file(figma::FileCache& files, const std::string& key, std::size_t index) {
  auto file = figma::load_figma_settings(files, key);
  // Positions count from 0, so with two fonts 2 is already past the end.
  if (!file || index >= (*file)->settings.fonts.size()) return std::nullopt;
  return home_path::expanded((*file)->settings.fonts[index].file);
}

}  // namespace

async::Task<HttpResponse> serve_figma_font(RouteCall call) {
  const std::string key = call.param("file");
  const auto index = font_index(call.param("index"));
  std::optional<std::filesystem::path> path;
  if (index) {
    // `work` refers to locals of this coroutine, which live on in its frame while it waits.
    std::function<void()> work = [&] { path = font_file(call.state->features().figma_files, key, *index); };
    co_await call.runtime->run_blocking(std::move(work));
  }
  if (!path) co_return text_response(404, "no such font");
  co_return co_await serve_file(*call.runtime, *path, call.request);
}

}  // namespace zenip::server::http
