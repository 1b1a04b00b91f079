/*
 * Keeps at most one finished rendering in a slot shared by the whole process, beside owned copies
 * of the inputs it was made from. Keeping a rendering overwrites the slot. Taking one compares the
 * inputs with the asking source and, on a match, moves the page out and leaves the slot empty.
 * Both ways in start with the same test of the source, and one mutex guards every access to the
 * slot.
 */
#include "render/rendering_memo.hpp"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "render/parse_memo.hpp"

namespace zenip::render {

namespace {

// What a rendering read, copied: the source's views and pointers may be gone by the
// time the answer asks.
struct KeptRendering {
  std::string text;
  std::filesystem::path file_path;
  std::filesystem::path root;
  std::string document;
  LinkLookups lookups;
  // Compared by address and never followed here, so two registries of equal content still count as
  // different.
  const format::FormatRegistry* formats = nullptr;
  std::vector<BlockPluginFences> block_plugins;
  bool front_matter = true;
  bool raw_html_as_text = false;
  bool html = true;
  std::string checks;
  RenderedPage page;
};

std::mutex kept_rendering_lock;
std::optional<KeptRendering> kept_rendering;

// Order counts: the same plugins listed in another order make the sources differ.
bool same_plugin_fences(const std::vector<BlockPluginFences>& a, const std::vector<BlockPluginFences>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].plugin != b[i].plugin || a[i].fences != b[i].fences) return false;
  }
  return true;
}

bool same_link_lookups(const LinkLookups& a, const LinkLookups& b) {
  return a.page_ids == b.page_ids && a.archived_ids == b.archived_ids && a.linked_files == b.linked_files;
}

// The test for null lookups has to stay ahead of the return, which dereferences them. A source
// with `asked_page_ids` set never matches.
bool rendering_holds_for(const KeptRendering& entry, const PageSource& source, std::string_view checks) {
  // The cheap fields first: the text and the lookups are compared only for a likely match.
  if (entry.checks != checks || entry.document != source.document || entry.file_path != source.file_path ||
      entry.root != source.root || entry.formats != source.formats || entry.front_matter != source.front_matter ||
      entry.raw_html_as_text != source.raw_html_as_text || entry.html != source.html || !source.lookups ||
      source.asked_page_ids != nullptr || entry.text.size() != source.text.size())
    return false;
  return same_plugin_fences(entry.block_plugins, source.block_plugins) && entry.text == source.text &&
         same_link_lookups(entry.lookups, *source.lookups);
}

}  // namespace

bool worth_keeping_rendering(const PageSource& source) {
  return !source.oversized && source.lookups && source.text.size() >= kept_parse_min_bytes;
}

void keep_rendering(const PageSource& source, std::string_view checks, RenderedPage page) {
  if (!worth_keeping_rendering(source)) return;
  // Filled before the lock is taken, so copying a large text does not hold up another thread.
  std::optional<KeptRendering> made(std::in_place);
  made->text.assign(source.text);
  made->file_path = source.file_path;
  made->root = source.root;
  made->document = source.document;
  made->lookups = *source.lookups;
  made->formats = source.formats;
  made->block_plugins = source.block_plugins;
  made->front_matter = source.front_matter;
  made->raw_html_as_text = source.raw_html_as_text;
  made->html = source.html;
  made->checks.assign(checks);
  made->page = std::move(page);
  {
    std::lock_guard lock(kept_rendering_lock);
    std::swap(kept_rendering, made);
  }
  // The rendering replaced, if any, is freed here, outside the lock.
}

std::optional<RenderedPage> take_kept_rendering(const PageSource& source, std::string_view checks) {
  if (!worth_keeping_rendering(source)) return std::nullopt;
  std::optional<KeptRendering> found;
  {
    std::lock_guard lock(kept_rendering_lock);
    // A mismatch leaves the slot as it is, so the rendering can still go to a later source that
    // matches.
    if (!kept_rendering || !rendering_holds_for(*kept_rendering, source, checks)) return std::nullopt;
    found = std::move(kept_rendering);
    // Moving from an optional leaves it engaged with a moved-from value; without the reset the
    // next caller would compare against that husk.
    kept_rendering.reset();
  }
  return std::move(found->page);
}

}  // namespace zenip::render
