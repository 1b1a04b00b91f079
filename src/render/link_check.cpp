#include "render/link_check.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>
#include <span>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/fs_ops.hpp"
#include "core/string_fill.hpp"
#include "core/text.hpp"
#include "render/link_probe_list.hpp"
#include "render/page_paths.hpp"

namespace zenip::render {

namespace {

namespace stdfs = std::filesystem;

bool is_link_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view without_leading_space(std::string_view line) {
  while (!line.empty() && is_link_space(line.front())) line.remove_prefix(1);
  return line;
}

// Open fences: the character of their three, and whether their links count.
struct FenceState {
  char marker = 0;  // 0: no fence open
  bool questions = false;
};

// Whether `text` holds three of `marker` at `at`.
bool three_at(std::string_view text, std::size_t at, char marker) {
  return at + 3 <= text.size() && text[at] == marker && text[at + 1] == marker && text[at + 2] == marker;
}

// Whether the line is to be scanned for links; opens and closes fences. Every line
// of a text comes here, so it looks at single characters rather than comparing texts.
bool scan_line_for_links(std::string_view line, FenceState& fence) {
  std::size_t first = 0;
  while (first < line.size() && is_link_space(line[first])) ++first;
  if (fence.marker != 0) {
    if (three_at(line, first, fence.marker)) {
      fence = {};
      return false;
    }
    return fence.questions;
  }
  for (char marker : {'`', '~'}) {
    if (!three_at(line, first, marker)) continue;
    // The first word after the whole run of fence characters.
    std::string_view info = line.substr(first);
    while (!info.empty() && info.front() == marker) info.remove_prefix(1);
    info = without_leading_space(info);
    std::size_t word_end = 0;
    while (word_end < info.size() && !is_link_space(info[word_end])) ++word_end;
    std::string_view word = info.substr(0, word_end);
    fence = {marker, word == "questions"};
    return false;
  }
  return true;
}

// The destination of a link whose "[" stands at `open`, and the position after it; none
// when there is no link there.
std::optional<std::pair<std::string_view, std::size_t>> link_at(std::string_view line, std::size_t open) {
  std::size_t close = line.find(']', open + 1);
  if (close == std::string_view::npos || close == open + 1) return std::nullopt;
  if (close + 1 >= line.size() || line[close + 1] != '(') return std::nullopt;
  std::size_t start = close + 2;
  std::size_t end = start;
  while (end < line.size() && line[end] != ')' && !is_link_space(line[end])) ++end;
  if (end == start || end == line.size()) return std::nullopt;
  std::string_view destination = line.substr(start, end - start);
  if (line[end] == ')') return std::pair{destination, end};
  std::string_view rest = without_leading_space(line.substr(end));
  if (!rest.starts_with('"')) return std::nullopt;
  std::size_t title_end = rest.find('"', 1);
  if (title_end == std::string_view::npos) return std::nullopt;
  rest = without_leading_space(rest.substr(title_end + 1));
  if (!rest.starts_with(')')) return std::nullopt;
  return std::pair{destination, end};
}

void scan_links(std::string_view line, std::vector<std::string_view>& found) {
  // Only a "`" or a "[" starts anything: the scan jumps from one to the next, each found
  // by memchr, rather than looking at every byte of the prose between.
  constexpr auto none = std::string_view::npos;
  std::size_t at = 0;
  std::size_t tick = line.find('`');
  std::size_t bracket = line.find('[');
  while (true) {
    if (tick != none && tick < at) tick = line.find('`', at);
    if (bracket != none && bracket < at) bracket = line.find('[', at);
    at = std::min(tick, bracket);
    if (at >= line.size()) return;
    if (line[at] == '`') {
      std::size_t run_end = line.find_first_not_of('`', at);
      if (run_end == std::string_view::npos) run_end = line.size();
      const std::size_t run = run_end - at;
      // The span closes at the next run of exactly the same length.
      std::size_t search = run_end;
      std::size_t close_end = std::string_view::npos;
      while ((search = line.find('`', search)) != std::string_view::npos) {
        std::size_t end = line.find_first_not_of('`', search);
        if (end == std::string_view::npos) end = line.size();
        if (end - search == run) {
          close_end = end;
          break;
        }
        search = end;
      }
      at = close_end == std::string_view::npos ? run_end : close_end;
      continue;
    }
    if (line[at] == '[') {
      if (auto link = link_at(line, at)) {
        found.push_back(link->first);
        at = link->second;
        continue;
      }
      std::size_t close = line.find(']', at + 1);
      at = close == std::string_view::npos ? at + 1 : close;
      continue;
    }
  }
}

// The first line feed, "`" or "[" at or after `at`, else the text's size. Most lines
// hold neither "`" nor "[", so their scan ends at the feed: one pass finds both,
// sixteen bytes at a time where the processor has SSE2 (every x86-64 one does).
std::size_t next_line_mark(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i tick = _mm_set1_epi8('`');
  const __m128i bracket = _mm_set1_epi8('[');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, feed), _mm_cmpeq_epi8(bytes, tick)),
                                      _mm_cmpeq_epi8(bytes, bracket));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) return at + std::countr_zero(mask);
  }
#endif
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n' || c == '`' || c == '[') return at;
  }
  return text.size();
}

bool is_local_target(std::string_view target) {
  if (target.starts_with('/') || target.starts_with('<')) return false;
  std::string_view path = target.substr(0, target.find('#'));
  if (path.empty()) return false;
  std::size_t colon = path.find(':');
  if (colon != std::string_view::npos && colon > 0 && path.substr(0, colon).find('/') == std::string_view::npos) return false;
  return true;
}

enum class LinkFileKind { page, diagram, file };

LinkFileKind link_file_kind(std::string_view path) {
  // The file name is the text after the last "/" (empty after a "/" at the end), as
  // filename() gives it, without making a path of it.
  std::string_view name = path;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return LinkFileKind::file;
  std::string_view extension = name.substr(dot + 1);
  if (extension == "md" || extension == "markdown") return LinkFileKind::page;
  if (extension == "mmd" || extension == "mermaid" || extension == "svg") return LinkFileKind::diagram;
  return LinkFileKind::file;
}

bool link_file_exists(const std::string& path, std::vector<LinkProbe>* probes) {
  std::error_code error;
  bool exists = fs::exists(stdfs::path(path), error);
  if (probes) probes->push_back({LinkProbe::Asked::file_exists, path, exists, {}});
  return exists;
}

model::LinkTarget broken_link(std::string_view what, const std::string& rel) {
  model::LinkTarget target;
  std::string& text = target.broken.emplace();
  text.reserve(what.size() + rel.size() + 27);
  text.append("there is no ").append(what).append(" `").append(rel).append("` in the book");
  return target;
}

}  // namespace

void MessageLinkLines::read_line(std::string_view line, bool marked) {
  FenceState fence{fence_marker_, fence_questions_};
  if (scan_line_for_links(line, fence) && marked) scan_links(line, found_);
  fence_marker_ = fence.marker;
  fence_questions_ = fence.questions;
}

std::vector<std::string_view> MessageLinkLines::take() && {
  std::erase_if(found_, [](std::string_view target) { return !is_local_target(target); });
  return std::move(found_);
}

std::vector<std::string_view> message_link_target_views(std::string_view text) {
  MessageLinkLines lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = next_line_mark(text, start);
    // A line without "`" or "[" holds no link, but may still open or close a fence.
    const bool marked = end < text.size() && text[end] != '\n';
    if (marked) {
      const void* feed = std::memchr(text.data() + end, '\n', text.size() - end);
      end = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) : text.size();
    }
    lines.line(text.substr(start, end - start), marked);
    start = end + 1;
  }
  return std::move(lines).take();
}

std::vector<std::string> message_link_targets(std::string_view text) {
  // First appearance order, each target once: a set keeps this linear in the links.
  std::vector<std::string> targets;
  const auto found = message_link_target_views(text);
  std::unordered_set<std::string_view> seen;
  seen.reserve(found.size());
  for (auto target : found) {
    if (!seen.insert(target).second) continue;
    targets.emplace_back(target);
  }
  return targets;
}

namespace {

// A resolved target kept as the text of its path: most links are resolved only to be
// looked up and written, and a path object would split every one into its components.
struct BookLinkText {
  std::string path;
  std::optional<std::string> fragment;
  bool joined = false;  // `path` is the folder, "/" and the decoded name, as text
};

bool is_plain_folder(const std::string& folder) {
  return !folder.empty() && folder.back() != '/' &&
         plain_slash_segments(std::string_view(folder).substr(folder.front() == '/' ? 1 : 0));
}

BookLinkText resolve_book_link_text(std::string_view target, const LinkBase& base) {
  BookLinkText link;
  std::size_t hash = target.find('#');
  if (hash != std::string_view::npos) link.fragment = percent_decode_link(target.substr(hash + 1));
  std::string decoded_storage;
  const std::string_view decoded = percent_decoded_view(target.substr(0, hash), decoded_storage);
  const std::string& folder = base.folder.native();
  if (base.plain && !decoded.empty() && decoded.front() != '/' && plain_slash_segments(decoded)) {
    // What join_lexically gives for plain names, as one text, written at once.
    fill_string(link.path, folder.size() + 1 + decoded.size(), [&](char* out, std::size_t size) {
      std::memcpy(out, folder.data(), folder.size());
      out[folder.size()] = '/';
      std::memcpy(out + folder.size() + 1, decoded.data(), decoded.size());
      return size;
    });
    link.joined = true;
    return link;
  }
  stdfs::path written(decoded);
  link.path = (written.is_absolute() ? join_lexically(written.root_path(), written.relative_path())
                                     : join_lexically(base.folder, written))
                  .native();
  return link;
}

BookLinkText resolve_book_link_text(std::string_view target, const stdfs::path& base) {
  LinkBase plain_base;
  plain_base.folder = base;
  plain_base.plain = is_plain_folder(base.native());
  return resolve_book_link_text(target, plain_base);
}

}  // namespace

BookLink resolve_book_link(std::string_view target, const stdfs::path& base) {
  BookLinkText link = resolve_book_link_text(target, base);
  return {stdfs::path(std::move(link.path)), std::move(link.fragment)};
}

void index_link_pages(LinkBook& book) {
  book.page_of_file.clear();
  book.page_of_diagram.clear();
  for (std::size_t i = 0; i < book.pages.size(); ++i) {
    book.page_of_file.try_emplace(book.pages[i].file.native(), i);
    if (book.pages[i].linked_file) book.page_of_file.try_emplace(book.pages[i].linked_file->native(), i);
    for (const auto& diagram : book.pages[i].diagram_files) book.page_of_diagram.try_emplace(diagram, i);
  }
}

namespace {

bool is_indexed(const LinkBook& book) { return !book.page_of_file.empty() || !book.page_of_diagram.empty(); }

// The page a page file names: the first page of that file or linked file, else an
// archived page's former id; none when the book has neither.
std::optional<std::string> page_of_page_file(const LinkBook& book, const std::string& path) {
  if (is_indexed(book)) {
    if (auto found = book.page_of_file.find(path); found != book.page_of_file.end())
      return book.pages[found->second].id;
  } else {
    const stdfs::path file(path);
    for (const auto& page : book.pages) {
      if (page.file == file || (page.linked_file && *page.linked_file == file)) return page.id;
    }
  }
  if (book.archived_ids.empty()) return std::nullopt;
  std::string id = page_path_of_file(stdfs::path(path), book.root);
  if (std::find(book.archived_ids.begin(), book.archived_ids.end(), id) != book.archived_ids.end()) return id;
  return std::nullopt;
}

// The first page that shows the diagram file (a relative slash path).
std::optional<std::string> page_of_diagram_file(const LinkBook& book, const std::string& rel) {
  if (is_indexed(book)) {
    auto found = book.page_of_diagram.find(rel);
    if (found == book.page_of_diagram.end()) return std::nullopt;
    return book.pages[found->second].id;
  }
  for (const auto& page : book.pages) {
    if (std::find(page.diagram_files.begin(), page.diagram_files.end(), rel) != page.diagram_files.end())
      return page.id;
  }
  return std::nullopt;
}

void add_book_probe(std::vector<LinkProbe>* probes, LinkProbe::Asked asked, std::string path,
                    const std::optional<std::string>& page) {
  if (probes) probes->push_back({asked, std::move(path), page.has_value(), page.value_or("")});
}

}  // namespace

namespace {

// Whether the file system and `book` still answer one probe as they did.
bool probe_holds(const LinkBook& book, LinkProbe::Asked asked, const std::string& path, bool exists,
                 std::string_view page_text, const ProbesKnown& known) {
  std::optional<std::string> page;
  switch (asked) {
    case LinkProbe::Asked::file_exists:
      if (known.file_unchanged && (*known.file_unchanged)(path)) return true;
      return link_file_exists(path, nullptr) == exists;
    case LinkProbe::Asked::page_file:
      page = page_of_page_file(book, path);
      break;
    case LinkProbe::Asked::diagram_file:
      page = page_of_diagram_file(book, path);
      break;
  }
  return page.has_value() == exists && std::string_view(page.value_or("")) == page_text;
}

}  // namespace

bool link_probes_hold(const LinkBook& book, const std::vector<LinkProbe>& probes) {
  return link_probes_hold(book, probes, ProbesKnown{});
}

bool link_probes_hold(const LinkBook& book, const std::vector<LinkProbe>& probes, const ProbesKnown& known) {
  return std::all_of(probes.begin(), probes.end(), [&](const LinkProbe& probe) {
    if (probe.asked != LinkProbe::Asked::file_exists && known.book_unchanged) return true;
    return probe_holds(book, probe.asked, probe.path, probe.exists, probe.page, known);
  });
}

bool link_probes_hold(const LinkBook& book, const LinkProbeList& probes, const ProbesKnown& known) {
  return std::all_of(probes.begin(), probes.end(), [&](const LinkProbeList::View& probe) {
    if (probe.asked != LinkProbe::Asked::file_exists && known.book_unchanged) return true;
    return probe_holds(book, probe.asked, probe.path(), probe.exists, probe.page, known);
  });
}

LinkBase link_base(const LinkBook& book, const stdfs::path& folder) {
  LinkBase base;
  base.folder = folder;
  base.plain = is_plain_folder(folder.native());
  const std::string& root = book.root.native();
  if (!base.plain || !is_plain_folder(root)) return base;
  if (folder.native() == root) {
    base.below_root.emplace();
  } else if (folder.native().starts_with(root) && folder.native()[root.size()] == '/') {
    std::string below = folder.native().substr(root.size() + 1);
    if (text::is_valid_utf8(below)) base.below_root = std::move(below);
  }
  return base;
}

model::LinkTarget link_target_of(const LinkBook& book, const stdfs::path& base, std::string_view target,
                                 std::vector<LinkProbe>* probes) {
  return link_target_of(book, link_base(book, base), target, probes);
}

namespace {

// The path of a resolved link relative to the book's root, as slash text. A name joined
// plainly under a folder below the root is that folder's relative text and the name.
std::string relative_link_text(const LinkBook& book, const LinkBase& base, const BookLinkText& link) {
  if (!link.joined || !base.below_root) return relative_slash_text(link.path, book.root);
  // The decoded name is valid UTF-8, as relative_slash_text would make it.
  const std::string& below = *base.below_root;
  const std::string_view name = std::string_view(link.path).substr(base.folder.native().size() + 1);
  std::string rel;
  rel.reserve(below.size() + 1 + name.size());
  if (!below.empty()) rel.append(below).append(1, '/');
  rel.append(name);
  return rel;
}

}  // namespace

model::LinkTarget link_target_of(const LinkBook& book, const LinkBase& base, std::string_view target,
                                 std::vector<LinkProbe>* probes) {
  BookLinkText link = resolve_book_link_text(target, base);
  std::string& path = link.path;
  std::optional<std::string>& fragment = link.fragment;
  model::LinkTarget result;
  switch (link_file_kind(path)) {
    case LinkFileKind::page: {
      // A page that is found needs no relative text: most links are made without one.
      auto page = page_of_page_file(book, path);
      if (!page) {
        const std::string rel = relative_link_text(book, base, link);
        add_book_probe(probes, LinkProbe::Asked::page_file, std::move(path), page);
        return broken_link("page", rel);
      }
      add_book_probe(probes, LinkProbe::Asked::page_file, std::move(path), page);
      result.page = std::move(*page);
      result.fragment = std::move(fragment);
      return result;
    }
    case LinkFileKind::diagram: {
      const std::string rel = relative_link_text(book, base, link);
      auto page = page_of_diagram_file(book, rel);
      add_book_probe(probes, LinkProbe::Asked::diagram_file, rel, page);
      if (page) {
        result.page = std::move(*page);
        result.diagram = rel;
        result.fragment = std::move(fragment);
        return result;
      }
      if (!link_file_exists(path, probes)) return broken_link("diagram", rel);
      result.file = rel;
      return result;
    }
    case LinkFileKind::file: {
      const std::string rel = relative_link_text(book, base, link);
      if (!link_file_exists(path, probes)) return broken_link("file", rel);
      result.file = rel;
      result.fragment = std::move(fragment);
      return result;
    }
  }
  return result;
}

}  // namespace zenip::render
