#include "render/block_pass.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "core/text.hpp"
#include "render/markdown_events.hpp"
#include "render/parse_memo.hpp"
#include "render/picture_block.hpp"
#include "render/slug.hpp"

namespace zenip::render {

namespace {

struct PendingChecklist {
  model::Checklist list;
  std::string section;
};

// Lines of a block from its element's range.
std::pair<std::uint32_t, std::uint32_t> block_lines(const ParsedMarkdown& parsed, const Event& e) {
  std::uint32_t start = parsed.line_of(e.begin);
  std::uint32_t end = e.end > e.begin ? parsed.line_of(e.end - 1) : start;
  return {start, std::max(start, end)};
}

// The same for the blocks of one pass, which come in page order: the line search goes
// on from where the last one ended, a few lines at most, instead of over the page.
class BlockLines {
 public:
  explicit BlockLines(const ParsedMarkdown& parsed) : parsed_(parsed), starts_(parsed.line_starts()) {}

  std::pair<std::uint32_t, std::uint32_t> of(const Event& e) {
    std::uint32_t start = line_of(e.begin);
    std::uint32_t end = e.end > e.begin ? line_of(e.end - 1) : start;
    return {start, std::max(start, end)};
  }

 private:
  std::uint32_t line_of(std::uint32_t offset) {
    if (starts_[at_] > offset) return parsed_.line_of(offset);  // behind: search the page
    for (int steps = 0; at_ + 1 < starts_.size() && starts_[at_ + 1] <= offset; ++steps) {
      if (steps == 8) {
        at_ = parsed_.line_of(offset) - 1;  // far ahead: search the rest
        break;
      }
      ++at_;
    }
    return static_cast<std::uint32_t>(at_ + 1);
  }

  const ParsedMarkdown& parsed_;
  const std::vector<std::uint32_t>& starts_;
  std::size_t at_ = 0;  // the line (0-based) of the last offset looked up
};

void count_task(const Event& e, RenderedPage& page) {
  if (e.kind != EventKind::task_box) return;
  ++page.tasks_total;
  if (e.checked) ++page.tasks_done;
}

// One past the end of the element that starts at `at`, its task boxes counted on the
// way; one past the events' end when it never ends. The one loop that reads a block's
// events in the pass.
std::size_t element_end(std::span<const Event> events, std::size_t at, RenderedPage& page) {
  int depth = 0;
  for (std::size_t i = at; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.kind == EventKind::start) {
      ++depth;
    } else if (e.kind == EventKind::end) {
      if (--depth == 0) return i + 1;
    } else if (e.kind == EventKind::task_box) [[unlikely]] {
      count_task(e, page);
    }
  }
  return events.size() + 1;
}

// `last_heading`: the index of the last heading block rendered so far, if any.
PendingChecklist open_checklist(const RenderedPage& page, std::optional<std::size_t> last_heading, std::uint32_t line) {
  PendingChecklist p;
  p.section = "top";
  if (last_heading) {
    const auto& heading = page.blocks[*last_heading];
    p.section = heading.slug.value_or("");
    p.list.title = heading.text;
  }
  p.list.line = line;
  return p;
}

// Counts an item's boxes into its list, and makes it a task when it has a box of its own.
void count_item(std::span<const Event> item_events, const RenderedPage& page, PendingChecklist& pending) {
  int nested = 0;
  std::optional<bool> own;
  for (std::size_t i = 2; i < item_events.size(); ++i) {  // after the made-up list start and the item's start
    const Event& e = item_events[i];
    if (e.starts(Tag::list)) ++nested;
    if (e.ends(Tag::list)) --nested;
    if (e.kind != EventKind::task_box) continue;
    ++pending.list.total;
    if (e.checked) ++pending.list.done;
    if (nested == 0 && !own) own = e.checked;
  }
  if (own && !page.blocks.empty()) {
    const auto& b = page.blocks.back();
    // Room for a list's tasks at the first: most lists hold a few.
    if (pending.list.items.empty()) pending.list.items.reserve(8);
    pending.list.items.push_back({b.key, b.text, *own, b.start_line});
  }
}

void close_checklist(PendingChecklist& pending, std::map<std::string, std::uint32_t>& counts, RenderedPage& page) {
  if (pending.list.total == 0) return;
  std::uint32_t n = ++counts[pending.section];
  pending.list.key = n == 1 ? pending.section : pending.section + "-" + std::to_string(n);
  page.checklists.push_back(std::move(pending.list));
}

// A decimal number as a width: sign, digits, fraction, exponent; or inf, infinity, nan.
bool reads_as_number(std::string_view w) {
  std::string lower = lower_case_text(w);
  std::string_view s = lower;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s == "inf" || s == "infinity" || s == "nan") return true;
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && s[i] == 'e') {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

// The number of widths of a `cols` comment, or none when the HTML is no such comment.
std::optional<std::size_t> cols_widths(std::string_view source) {
  std::string_view t = text::trim(source);
  if (t.size() < 7 || !t.starts_with("<!--") || !t.ends_with("-->")) return std::nullopt;
  std::string_view inner = text::trim(t.substr(4, t.size() - 7));
  if (!inner.starts_with("zenip:")) return std::nullopt;
  std::size_t cols = inner.find("cols", 6);
  if (cols == std::string_view::npos) return std::nullopt;
  std::string_view rest = inner.substr(cols + 4);
  rest = rest.substr(0, rest.find(','));
  std::size_t count = 0;
  for (auto word : split_words(rest)) {
    while (!word.empty() && word.back() == '%') word.remove_suffix(1);
    if (!reads_as_number(word)) break;
    ++count;
  }
  return count;
}

// The `cols` comments above tables, checked as the pass meets each top-level element:
// a comment's widths against the columns of a table that starts on the line below it.
class ColsCheck {
 public:
  ColsCheck(const ParsedMarkdown& parsed, std::string_view text) : parsed_(parsed), text_(text) {}

  void top_level_start(const Event& e) {
    if (e.tag == Tag::html_block) {
      auto widths = cols_widths(text_.substr(e.begin, e.end - e.begin));
      pending_.reset();
      if (widths) pending_ = Pending{*widths, block_lines(parsed_, e).second};
      return;
    }
    if (e.tag == Tag::table && pending_ && parsed_.line_of(e.begin) == pending_->last_line + 1 &&
        pending_->widths != e.text.size())
      warnings_.push_back({model::Severity::warning,
                           "the `cols` comment gives " + std::to_string(pending_->widths) +
                               " widths, the table below it has " + std::to_string(e.text.size()) + " columns",
                           pending_->last_line});
    pending_.reset();
  }

  // The warnings, after the page's others.
  void report(std::vector<model::Diagnostic>& out) { std::move(warnings_.begin(), warnings_.end(), std::back_inserter(out)); }

 private:
  struct Pending {
    std::size_t widths;
    std::uint32_t last_line;
  };
  const ParsedMarkdown& parsed_;
  std::string_view text_;
  std::optional<Pending> pending_;
  std::vector<model::Diagnostic> warnings_;
};

// `places`: whether the page's blocks stand at their positions, to be given their
// columns (a rendering for the other facts keeps only some).
void check_columns(const std::vector<ColumnDirective>& directives, RenderedPage& page, bool places) {
  std::vector<ColumnDirective> group;
  bool empty_reported = false;
  std::uint32_t placed = 0;
  auto warn = [&](std::string message, std::uint32_t line) {
    page.diagnostics.push_back({model::Severity::warning, std::move(message), line});
  };
  for (const auto& d : directives) {
    if (d.kind == ColumnDirectiveKind::columns) {
      if (!group.empty())
        warn("columns open here and again before they end; there are no columns inside columns", group.front().line);
      group = {d};
      empty_reported = false;
      continue;
    }
    if (group.empty()) {
      if (d.kind == ColumnDirectiveKind::column)
        warn("`<!-- zenip: column -->` stands outside of columns", d.line);
      else
        warn("`<!-- zenip: end columns -->` ends no columns", d.line);
      continue;
    }
    if (d.position == group.back().position && !empty_reported) {
      warn("this column is empty", group.back().line);
      empty_reported = true;
    }
    group.push_back(d);
    if (d.kind == ColumnDirectiveKind::column) continue;
    if (!empty_reported) {
      if (group.size() >= 3) {
        ++placed;
        for (std::size_t k = 0; k + 1 < group.size(); ++k)
          for (auto i = group[k].position; places && i < group[k + 1].position && i < page.blocks.size(); ++i)
            page.blocks[i].column = model::ColumnPlace{placed, static_cast<std::uint32_t>(k + 1)};
      } else {
        warn("columns need two columns at least, `<!-- zenip: column -->` starts the second", group.front().line);
      }
    }
    group.clear();
    empty_reported = false;
  }
  if (!group.empty())
    warn("columns open here and never end, `<!-- zenip: end columns -->` is missing", group.front().line);
}

}  // namespace

namespace {

// A page too large to parse: one paragraph that says so, and the same warning.
RenderedPage oversized_page(const std::string& warning) {
  RenderedPage page;
  model::PageBlock block;
  block.key = "top/1";
  block.kind = model::BlockKind::paragraph;
  block.start_line = 1;
  block.end_line = 1;
  block.text = warning;
  block.html = "<p>" + escape_html(warning) + "</p>";
  page.blocks.push_back(std::move(block));
  page.diagnostics.push_back({model::Severity::warning, warning, 1});
  return page;
}

// A page this large has thousands of paragraphs: enough to share their writing out.
constexpr std::size_t deferred_pass_min_bytes = 128 * 1024;
constexpr std::size_t paragraphs_per_piece = 256;

// `into` with each paragraph's `part` put at its place (`at`, an index into `into` as it
// was), as the serial pass would have added them.
template <class T>
void put_in_place(std::vector<T>& into, std::vector<DeferredParagraph>& deferred,
                  std::size_t DeferredParagraph::*at, std::vector<T> DeferredParagraph::*part) {
  std::size_t added = 0;
  for (const auto& paragraph : deferred) added += (paragraph.*part).size();
  if (added == 0) return;
  std::vector<T> merged;
  merged.reserve(into.size() + added);
  std::size_t taken = 0;
  for (auto& paragraph : deferred) {
    for (; taken < paragraph.*at; ++taken) merged.push_back(std::move(into[taken]));
    std::move((paragraph.*part).begin(), (paragraph.*part).end(), std::back_inserter(merged));
  }
  for (; taken < into.size(); ++taken) merged.push_back(std::move(into[taken]));
  into = std::move(merged);
}

// Writes the deferred paragraphs in pieces on `parallel`'s threads, then puts their
// warnings and the page ids they asked about where the serial pass would have.
void write_deferred(RenderedPage& page, std::vector<DeferredParagraph>& deferred, const RenderContext& context,
                    const PageSource& source) {
  const std::size_t pieces = (deferred.size() + paragraphs_per_piece - 1) / paragraphs_per_piece;
  source.parallel(pieces, [&](std::size_t piece) {
    RenderContext own = context;
    const std::size_t end = std::min(deferred.size(), (piece + 1) * paragraphs_per_piece);
    for (std::size_t k = piece * paragraphs_per_piece; k < end; ++k) {
      if (context.asked_page_ids) own.asked_page_ids = &deferred[k].asked;
      write_deferred_paragraph(deferred[k], page.blocks[deferred[k].block], own);
    }
  });
  put_in_place(page.diagnostics, deferred, &DeferredParagraph::diagnostics_at, &DeferredParagraph::warnings);
  if (context.asked_page_ids)
    put_in_place(*context.asked_page_ids, deferred, &DeferredParagraph::asked_at, &DeferredParagraph::asked);
}

}  // namespace

RenderedPage read_columns(const PageSource& source) {
  if (source.oversized) return oversized_page(*source.oversized);
  RenderedPage page;
  RenderState state;
  RenderContext context;
  context.page_folder = source.file_path.has_parent_path() ? source.file_path.parent_path() : source.root;
  context.root = source.root;
  context.document = source.document;
  context.lookups = source.lookups;
  context.asked_page_ids = source.asked_page_ids;
  context.is_diagram_extension = source.is_diagram_extension;
  context.link_check = source.link_check;
  context.raw_html_as_text = source.raw_html_as_text;
  context.html = source.html;
  context.picture_checksums = source.picture_checksums;
  context.link_folder = page_link_folder(context.page_folder, context.root,
                                         context.is_diagram_extension ? &context.is_diagram_extension : nullptr);
  if (source.formats || !source.block_plugins.empty()) {
    static const format::FormatRegistry no_formats;
    context.classify_fence = fence_classifier(source.formats ? *source.formats : no_formats, source.block_plugins);
  }

  // A large page rendered just before (a book's load, then the page's answer) is not
  // parsed again.
  // A rendering without HTML reads nothing of a paragraph that can hold no picture, raw
  // HTML, footnote or task box, nor link when its links ask nothing: most of a page's
  // parse is its paragraphs' inline content. A page large enough for its parse to be
  // kept is parsed whole, for its answer's rendering to take.
  const bool kept_for_answer = source.keep_parse && source.text.size() >= kept_parse_min_bytes;
  const ParagraphReading paragraphs = source.html || kept_for_answer ? ParagraphReading::whole
                                      : source.asked_page_ids         ? ParagraphReading::facts
                                                                      : ParagraphReading::facts_without_links;
  const auto kept = parse_markdown_kept(
      source.text, MarkdownOptions{.front_matter = source.front_matter, .paragraphs = paragraphs}, source.keep_parse);
  const ParsedMarkdown& parsed = kept->parsed;
  const std::span<const Event> events = parsed.events();
  // Known before the first block: a link may come before the figure it leads to. A
  // figure is a picture: a page of none shows no diagram file.
  const std::unordered_set<std::string> shown_diagrams =
      parsed.holds_pictures() ? shown_diagram_files(events, context) : std::unordered_set<std::string>();
  context.shown_diagrams = &shown_diagrams;
  state.may_hold_inline_ids = parsed.holds_inline_html();
  state.may_hold_pictures = parsed.holds_pictures();
  BlockLines lines(parsed);
  // Room for every block at once saves moving the page's (large) blocks as their list
  // grows; a rendering for the other facts keeps few.
  if (context.html) page.blocks.reserve(parsed.top_level_bound());
  page.toc.reserve(parsed.top_level_headings());

  std::map<std::string, std::uint32_t> checklist_counts;
  std::vector<DeferredParagraph> deferred;
  const bool defers = source.parallel && context.html && source.text.size() >= deferred_pass_min_bytes;
  std::optional<std::size_t> last_heading;
  // After each block rendered: the last heading is the one the next checklist is under.
  auto rendered = [&](std::size_t blocks_before) {
    if (page.blocks.size() != blocks_before && page.blocks.back().kind == model::BlockKind::heading)
      last_heading = page.blocks.size() - 1;
  };
  ColsCheck cols(parsed, source.text);
  // A list's items, each a block of its own, wrapped in a copy of the list's start
  // and end: events between the items' are only counted.
  std::vector<Event> buffer;
  // A reader of the page's other facts reads no checklist: its task boxes are counted
  // all the same (count_task).
  const bool gathers_checklists = context.html;
  auto render_list = [&](std::size_t at) {
    const Event list_start = events[at];
    std::uint64_t items_rendered = 0;
    PendingChecklist checklist = gathers_checklists
                                     ? open_checklist(page, last_heading, parsed.line_of(list_start.begin))
                                     : PendingChecklist{};
    for (std::size_t i = at + 1; i < events.size();) {
      const Event& e = events[i];
      if (e.starts(Tag::item)) {
        const std::size_t end = element_end(events, i, page);
        if (end == events.size() + 1) return end;
        buffer.clear();
        Event made_up = list_start;
        made_up.begin = e.begin;
        made_up.end = e.end;
        if (made_up.ordered) made_up.number = list_start.number + items_rendered;
        buffer.push_back(made_up);
        buffer.insert(buffer.end(), events.begin() + static_cast<std::ptrdiff_t>(i),
                      events.begin() + static_cast<std::ptrdiff_t>(end));
        made_up.kind = EventKind::end;
        buffer.push_back(made_up);
        auto [start_line, end_line] = lines.of(e);
        const std::size_t before = page.blocks.size();
        render_page_html(page, buffer, start_line, end_line, context, state);
        rendered(before);
        ++items_rendered;
        if (gathers_checklists) count_item(buffer, page, checklist);
        i = end;
        continue;
      }
      count_task(e, page);
      ++i;
      if (e.ends(Tag::list)) {
        if (gathers_checklists) close_checklist(checklist, checklist_counts, page);
        return i;
      }
    }
    return events.size();
  };
  for (std::size_t i = 0; i < events.size();) {
    const Event& e = events[i];
    if (e.kind == EventKind::start) {
      cols.top_level_start(e);
      if (e.tag == Tag::list) {
        i = render_list(i);
        continue;
      }
      const std::size_t end = element_end(events, i, page);
      if (end > events.size()) break;
      auto [start_line, end_line] = lines.of(e);
      // A top-level block's events are the parse's own, which stay in place: its
      // paragraph may be written later. A list item's are a copy the next item reuses.
      if (defers) state.deferred = &deferred;
      const std::size_t before = page.blocks.size();
      render_page_html(page, events.subspan(i, end - i), start_line, end_line, context, state);
      state.deferred = nullptr;
      rendered(before);
      i = end;
      continue;
    }
    count_task(e, page);
    if (e.kind != EventKind::end) {
      auto [s, l] = lines.of(e);
      const std::size_t before = page.blocks.size();
      render_page_html(page, events.subspan(i, 1), s, l, context, state);
      rendered(before);
    }
    ++i;
  }
  if (!deferred.empty()) write_deferred(page, deferred, context, source);

  cols.report(page.diagnostics);
  check_columns(state.column_directives, page, context.html);
  return page;
}

}  // namespace zenip::render
