/*
 * Gives the blocks of a rendered page the content that depends on the server. One pass over the
 * blocks picks a filler by plugin id; pull request and questions blocks follow in page-wide
 * passes, and pictures found in the blocks' HTML are collected at the end. The fillers that need
 * the document or its book share one lookup, made when the first of them asks.
 */
#include "server/documents/live_blocks.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "format/svg/svg.hpp"
#include "server/documents/embed_fill.hpp"
#include "server/features.hpp"
#include "server/figma_feature/figma_blocks.hpp"
#include "server/pull_cards/pull_blocks.hpp"
#include "server/documents/http_block_fill.hpp"
#include "server/documents/plugin_blocks.hpp"
#include "server/queues/queue_block.hpp"
#include "server/documents/questions_blocks.hpp"
#include "server/state/lookups.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// The book the tour shows: `tour/book` in the home folder, compared canonically.
bool is_tour_book(const stdfs::path& path) {
  std::error_code error;
  const auto tour = fs::canonical(settings::home_folder() / settings::home_files::tour / "book", error);
  // A path that cannot be resolved, on either side, makes the answer false, so an absent tour
  // folder marks no book as the tour's.
  if (error) return false;
  const auto own = fs::canonical(path, error);
  return !error && own == tour;
}

// Built-in kinds that stay as rendering left them here.
bool is_passive_kind(std::string_view plugin) {
  return plugin == "view" || plugin == "progress" || plugin == "questions";
}

// Where an http block's environments stop: the document's folder, or the page's own
// folder when the document is a single file or no longer open.
stdfs::path http_folder_of(const model::Document* document, const stdfs::path& page_folder) {
  std::error_code error;
  if (document != nullptr && fs::is_directory(document->path, error)) return document->path;
  return page_folder;
}

}  // namespace

json::value setup_block_data(std::string_view source, bool tour_book) {
  json::value step = nullptr;
  for (std::string_view line : text::split_lines(source)) {
    const auto colon = line.find(':');
    // Only the text before the first colon names the key: `steps: a` is passed over, while `step:
    // a:b` gives `a:b`.
    if (colon == std::string_view::npos || text::trim(line.substr(0, colon)) != "step") continue;
    std::string_view value = line.substr(colon + 1);
    if (auto hash = value.find('#'); hash != std::string_view::npos) value = value.substr(0, hash);
    value = text::trim(value);
    // A value left empty by the cut does not end the search: from `step: # later` and then `step:
    // install # now` the result is `install`.
    if (value.empty()) continue;
    step = json::value(std::string(value));
    break;
  }
  return json::object{{"step", step}, {"acts", tour_book}};
}

void add_plugin_pictures(model::PageView& page) {
  // `counted` runs over the page per fence word, while `nth` restarts at 0 in each block. Two
  // `chart` blocks with two pictures and one get the ids chart-1, chart-2, chart-3 and the `nth`
  // values 0, 1, 0.
  std::map<std::string, std::uint64_t> counted;
  std::vector<model::DiagramEntry> added;
  for (const auto& block : page.blocks) {
    if (!block.plugin || block.plugin->plugin == "figma" || !block.plugin->html) continue;
    std::uint64_t nth = 0;
    for (auto& figure : format::svg::split_svg_figures(*block.plugin->html)) {
      const std::uint64_t n = ++counted[block.plugin->lang];
      model::DiagramEntry entry;
      entry.id = fmt::format("{}-{}", block.plugin->lang, n);
      // Must come before `figure.svg` is moved into `entry.source` below.
      entry.outline = format::svg::mark_svg_parts(figure.svg);
      // The figure's caption wins, then the title found in the SVG, then the plugin id.
      entry.title = figure.caption ? *figure.caption : entry.outline.title.value_or(block.plugin->plugin);
      entry.source = std::move(figure.svg);
      entry.exists = true;
      entry.format = "svg";
      entry.kind = "svg";
      entry.render.engine = "svg";
      entry.block = block.key;
      entry.line = block.start_line;
      entry.nth = nth++;
      added.push_back(std::move(entry));
    }
  }
  for (auto& entry : added) page.diagrams.push_back(std::move(entry));
}

void fill_live_blocks(ServerState& state, model::PageView& page, bool nested, const std::optional<EmbedSource>* known) {
  // The document and its book are looked up once, on first need, for all the blocks.
  std::optional<std::optional<EmbedSource>> source;
  // The outer optional says whether the lookup was made, the inner one whether it found anything,
  // so a failed lookup is not repeated for the next block. With `known` given, nothing is looked
  // up, even when it holds no value.
  const auto source_of = [&]() -> const std::optional<EmbedSource>& {
    if (known != nullptr) return *known;
    if (!source) source = embed_source_of(state, page.document_id);
    return *source;
  };
  const stdfs::path page_folder = page.entry.path.parent_path();
  std::optional<stdfs::path> http_folder;
  for (auto& block : page.blocks) {
    if (!block.plugin) continue;
    auto& plugin = *block.plugin;
    if (is_passive_kind(plugin.plugin)) continue;
    if (plugin.plugin == "http") {
      if (!http_folder) {
        const auto& found = source_of();
        http_folder = http_folder_of(found ? &found->document : nullptr, page_folder);
      }
      fill_http_block(plugin, *http_folder, page_folder);
    } else if (plugin.plugin == "embed") {
      fill_embed_block(plugin, state, source_of(), page.entry.id, nested);
    } else if (plugin.plugin == "queue") {
      render_queue_block(state, plugin, page.document_id);
    } else if (plugin.plugin == "setup") {
      const auto& found = source_of();
      plugin.data = setup_block_data(plugin.source, found && is_tour_book(found->document.path));
    } else if (plugin.plugin == "figma") {
      const auto& found = source_of();
      if (found) fill_figma_block(plugin, page_folder, found->book->dir, state.features().figma_files);
    } else if (plugin.plugin == "github") {
      // Filled below, with the page's pull requests.
    } else {
      // A plugin's own kind, drawn by its server half once its book may run it.
      const auto& found = source_of();
      if (found) {
        fill_book_plugin_block(state, plugin, page.entry.id, found->document.path);
      } else {
        plugin.error = fmt::format("no plugin `{}` is installed", plugin.plugin);
      }
    }
  }
  fill_pull_request_blocks(state, page);
  fill_page_questions_blocks(state, page);
  // Has to follow the fillers: it reads the HTML the blocks hold by now, and a picture drawn after
  // it would not become a diagram.
  add_plugin_pictures(page);
}

}  // namespace zenip::server
