// The loader's renderings: what a page's rendering follows from, reused while it holds,
// else made.
#include "book/book_loader.hpp"
#include "book/page_render_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <boost/unordered/unordered_flat_set.hpp>

#include "book/book_folders.hpp"
#include "book/book_paths.hpp"
#include "book/book_read.hpp"
#include "book/book_walk.hpp"
#include "book/branch_links.hpp"
#include "book/filing.hpp"
#include "markdown/front_matter.hpp"
#include "book/glossary.hpp"
#include "book/known_changes.hpp"
#include "book/link_targets.hpp"
#include "book/linked_pages.hpp"
#include "book/new_page.hpp"
#include "book/outline_places.hpp"
#include "book/page_links.hpp"
#include "book/page_order.hpp"
#include "book/page_shapes.hpp"
#include "book/page_source.hpp"
#include "book/properties.hpp"
#include "book/resources.hpp"
#include "book/view_fingerprint.hpp"
#include "book/work_pool.hpp"
#include "core/cancel.hpp"
#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"
#include "questions/questions_block.hpp"
#include "render/block_pass.hpp"
#include "render/page_paths.hpp"
#include "render/rendering_memo.hpp"

namespace zenip::book::loading {

std::uint64_t BookLoader::context_fingerprint() const {
  Fnv64 hash;
  auto add = [&](std::string_view piece) {
    hash.add(piece);
    hash.add(std::string_view("\0", 1));
  };
  // The page ids and archived ids are not part of it: each rendering keeps the ids it
  // asked about (RenderingMemo::asked).
  add(book_.dir.native());
  add("linked");
  for (const auto& [target, id] : lookups_in_use_->linked_files) {
    add(target.native());
    add(id);
  }
  add("formats");
  if (inputs_.formats) {
    for (const auto* format : *inputs_.formats) {
      add(format->id());
      for (auto extension : format->extensions()) add(extension);
    }
  }
  add("glossary");
  add(glossary_id_.value_or(""));
  add("plugins");
  for (const auto& plugin : block_plugins_) {
    add(plugin.plugin);
    for (const auto& fence : plugin.fences) add(fence);
  }
  return hash.value();
}

bool BookLoader::reuse(std::size_t index, RenderingMemo& memo, std::shared_ptr<const PageRendering>& rendering) {
  const auto& page_file = page_files_[index];
  auto linked = linked_of_file_.find(page_file.native());
  memo.own = own_[index].mark;
  memo.facts = own_[index].facts;
  memo.shown = linked == linked_of_file_.end() ? memo.own : file_mark(linked_[linked->second].target);
  if (!earlier_ || earlier_->context != kept_->context) return false;
  const RenderingMemo* before = earlier_->memo_of(page_file.native());
  if (!before || !before->rendering || before->own != memo.own || before->shown != memo.shown) return false;
  for (const auto& [file, mark] : *before->dependencies) {
    if (!known_unchanged(file) && file_mark(file) != mark) return false;
  }
  for (const auto asked : *before->asked) {
    const std::string id(asked.id);  // a page id is mostly short enough to need no heap
    const bool known = lookups_.page_ids.contains(id) || lookups_.archived_ids.contains(id);
    if (known != asked.known) return false;
  }
  memo = *before;
  rendering = memo.rendering;
  return true;
}

std::shared_ptr<const PageRendering> BookLoader::render(std::size_t index, RenderingMemo& memo) {
  const auto& page_file = page_files_[index];
  auto linked = linked_of_file_.find(page_file.native());
  // The page's own text is read where the load keeps it, not copied: a copy of every
  // page's text made here would stand between the renderings kept.
  std::string linked_text;
  std::string_view shown_text;
  bool shown_missing = false;
  // One copy of the shown file's path is made, for the rendering input, and the
  // rendering takes it back from there.
  const std::filesystem::path& shown_file =
      linked != linked_of_file_.end() ? linked_[linked->second].target : page_file;
  std::optional<std::string> oversized;
  if (linked != linked_of_file_.end()) {
    oversized = oversized_page_warning(shown_file);
    auto target_text = read_text_file(shown_file);
    shown_missing = !target_text && !oversized;
    linked_text = std::move(target_text).value_or("");
    shown_text = linked_text;
  } else {
    // Told by the file this load's read opened, else looked at now.
    const auto& opened = own_[index].opened;
    oversized = opened ? oversized_page_warning(page_file, *opened) : oversized_page_warning(page_file);
    // Read now when the facts came from the earlier load.
    if (!own_[index].read) own_[index].text = read_text_file(page_file);
    if (own_[index].text) shown_text = *own_[index].text;
  }
  rendered_.fetch_add(1, std::memory_order_relaxed);
  const auto started = clock::system_now();
  const format::FormatRegistry* formats = inputs_.formats;
  BookRenderContext context{&book_.dir, lookups_in_use_, formats, {}, &block_plugins_, inputs_.picture_checksums};
  if (formats) {
    // The load's one test, made at the first page; each page's copy holds only the loader.
    std::call_once(diagram_extension_once_, [&] { is_diagram_extension_ = format::diagram_extension_test(*formats); });
    context.is_diagram_extension = [this](std::string_view extension) { return is_diagram_extension_(extension); };
  }
  render::PageSource source = page_render_input(shown_text, shown_file, std::move(oversized), context);
  // The load reads no block's HTML but the glossary page's: the page view renders its own.
  const bool glossary = glossary_id_ && ids_[index] == *glossary_id_;
  source.html = glossary;
  // The page a load for its answer renders as the answer does, for the answer to take.
  std::optional<BranchLinkChecker> answer_links;
  const bool for_answer = inputs_.answer && ids_[index] == inputs_.answer->page && render::worth_keeping_rendering(source);
  if (for_answer) {
    render_as_answer(source, inputs_.answer->document, answer_links.emplace(book_, *inputs_.answer->git),
                     inputs_.threads);
    source.keep_parse = false;
  }
  // What the page's links asked the book is read only by a next load, to tell whether
  // the rendering holds: a load that keeps no renderings asks nothing, and the block
  // pass then skips the links of the blocks it writes no HTML for.
  std::vector<render::AskedPageId> asked;
  if (keeps_renderings_) source.asked_page_ids = &asked;
  auto rendered = render_text(index, source, shown_file == page_file);
  if (keeps_renderings_) memo.asked = AskedIdList(each_id_once(std::move(asked)));

  auto rendering = std::make_shared<PageRendering>();
  rendering->front_matter = for_answer ? rendered.front_matter : std::move(rendered.front_matter);
  rendering->title_heading = for_answer ? rendered.first_heading : std::move(rendered.first_heading);
  rendering->tasks_done = rendered.tasks_done;
  rendering->tasks_total = rendered.tasks_total;
  rendering->shown_missing = shown_missing;
  rendering->shown_file = for_answer ? source.file_path : std::move(source.file_path);
  rendering->link_in_text = shown_text.find("](") != std::string_view::npos;
  for (const auto& diagram : rendered.diagrams) {
    if (diagram.path) rendering->hashed_files.push_back(*diagram.path);
  }
  rendering->referred_files = rendered.shown_files;
  for (const auto& block : rendered.blocks) {
    if (block.kind == model::BlockKind::video) {
      // The poster picture found beside a video may appear or go.
      for (const auto& file : rendered.shown_files) {
        for (const char* extension : {".png", ".jpg", ".jpeg", ".webp"}) {
          auto poster = file;
          rendering->referred_files.push_back(poster.replace_extension(extension));
        }
      }
    }
    if (block.plugin && block.plugin->plugin == "view") rendering->view_sources.push_back(block.plugin->source);
    if (block.plugin && block.plugin->plugin == "questions" && block.plugin->source.find("](") != std::string::npos)
      rendering->questions_sources.push_back(block.plugin->source);
    if (block.plugin && block.plugin->plugin == "questions" && block.plugin->lang == "questions") {
      if (auto summary = questions::open_questions_summary(block.plugin->source))
        rendering->open_questions.emplace_back(block.key, std::move(*summary));
    }
    if (block.plugin && block.plugin->plugin == "http" && block.plugin->data && block.plugin->data->is_object()) {
      const auto* file = block.plugin->data->as_object().if_contains("file");
      if (file && file->is_string()) {
        std::string_view relative(file->as_string());
        if (relative.find("@up") == std::string_view::npos) rendering->referred_files.push_back(book_.dir / relative);
      }
    }
  }

  // The page's own text, read by this load, was hashed with its facts already.
  const bool own_text_hashed = linked == linked_of_file_.end() && own_[index].read;
  Fnv64 hash = own_text_hashed ? Fnv64(own_[index].facts->text_hash) : Fnv64();
  if (!own_text_hashed) hash.add(shown_text);
  for (const auto& file : rendering->hashed_files) {
    if (auto bytes = read_regular_file(file, embedded_file_limit)) hash.add(*bytes);
  }
  for (const auto& block : rendered.blocks) {
    if (block.checksum) hash.add(*block.checksum);
  }
  rendering->hash = text::hex16(hash.value());
  // Only the glossary page's blocks are read after rendering; keeping every page's
  // blocks would hold the whole rendered book in memory for nothing.
  if (glossary) rendering->blocks = for_answer ? rendered.blocks : std::move(rendered.blocks);
  if (for_answer) {
    source.asked_page_ids = nullptr;
    render::keep_rendering(source, branch_checks_of(book_), std::move(rendered));
  }

  // A file that changed while the page rendered may have been read in either state:
  // such a rendering is not kept for reuse.
  const auto settled = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           (started - std::chrono::milliseconds(50)).time_since_epoch())
                           .count();
  bool reusable = true;
  for (const auto& file : rendering_dependencies(*rendering)) {
    FileMark mark = file_mark(file);
    if (mark.exists && (mark.changed >= settled || mark.modified >= settled)) reusable = false;
    memo.dependencies->emplace_back(file, mark);
  }
  memo.rendering = rendering;
  memo.sort_order = {true, rendering->front_matter.order};
  if (!reusable) memo.rendering.reset();
  // For this load's links alone (see link_text_of); the page's own text is kept already.
  if (rendering->link_in_text && linked != linked_of_file_.end()) own_[index].link_text = std::move(linked_text);
  return rendering;
}

// A text this large renders for several milliseconds: long enough to hand the reading
// of its own facts (its link targets, twice over the text) to a core that is free, as
// the pages of a book of one large page leave all but one core.
constexpr std::size_t facts_beside_min_bytes = 256 * 1024;

render::RenderedPage BookLoader::render_text(std::size_t index, const render::PageSource& source,
                                             bool shows_own_text) {
  const bool beside = own_[index].unfinished && own_[index].text &&
                      own_[index].text->size() >= facts_beside_min_bytes && inputs_.threads != 1;
  if (!beside) return render::read_columns(source);
  // Read as the rendering reads it (PageRendering::link_in_text).
  const bool shown_with_links = shows_own_text && source.text.find("](") != std::string_view::npos;
  render::RenderedPage rendered;
  // The facts touch only the page's own text and facts, which the rendering reads but
  // never writes; when no core is free the facts follow the rendering on this thread.
  parallel_for_beside(
      1, 2, [&](std::size_t) { finish_own_facts(index, shown_with_links); },
      [&] { rendered = render::read_columns(source); });
  return rendered;
}

void BookLoader::add_dependency(const std::filesystem::path& file) {
  if (!seen_dependencies_.insert(file.native()).second) return;
  if (!path_within(file, book_.dir)) {
    book_.files.push_back(file);
  } else if (!stamp_sees(file, book_.dir, opened_as_folder_)) {
    book_.unwalked_files.push_back(file);
  }
}

}  // namespace zenip::book::loading
