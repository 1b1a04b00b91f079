/*
 * Rebuilds the parts of an http block from its source text, then checks its requests.
 */
#include "server/documents/http_block_fill.hpp"

#include "requests/block_check.hpp"
#include "requests/request_file.hpp"

namespace zenip::server {

void name_http_parts(model::PluginRender& block) {
  block.parts.clear();
  for (auto& request : requests::parse_http_file(block.source).requests) {
    block.parts.push_back({"req-" + request.key, std::move(request.title)});
  }
}

void fill_http_block(model::PluginRender& block, const std::filesystem::path& http_folder,
                     const std::filesystem::path& page_folder) {
  name_http_parts(block);
  // The parts are set by now, so a block with an error keeps them and only its diagnostics stay as
  // they were.
  if (block.error) return;
  block.diagnostics = requests::check_http_block(block.source, block.data, http_folder, page_folder);
}

}  // namespace zenip::server
