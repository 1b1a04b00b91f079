#include "book/link_targets.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "book/book_paths.hpp"
#include "book/link_move.hpp"
#include "core/text_sort.hpp"
#include "render/link_check.hpp"

namespace zenip::book {

namespace {

// Whether `text` holds "parent" in any mix of cases.
bool holds_parent_key(std::string_view text) {
  constexpr std::string_view rest = "arent";
  for (std::size_t at = 0; at + 6 <= text.size(); ++at) {
    if (text[at] != 'p' && text[at] != 'P') continue;
    bool same = true;
    for (std::size_t k = 0; k < rest.size() && same; ++k) same = (text[at + 1 + k] | 0x20) == rest[k];
    if (same) return true;
  }
  return false;
}

// The targets of one text, gathered for sorting: names below the page's folder as
// pieces of the text (sorted as names, since they share the folder, and made paths
// only once each), the others as paths.
class TargetList final : public MoveTargetSink {
 public:
  void name_in_folder(std::string_view folder, std::string_view name) override {
    if (names_.empty()) {
      folder_ = folder;  // the same for every name of a scan
      names_.reserve(16);  // a page of links has tens: grown from one, it moved them four times
    }
    names_.push_back(name);
  }
  void path(std::string&& path) override {
    if (is_lexically_plain(path)) {
      paths_.push_back(std::move(path));
    } else {
      paths_.push_back(std::filesystem::path(path).lexically_normal().native());
    }
  }

  // Every target once, in byte order, as the book keeps them for the page whose folder
  // is `page_folder`.
  LinkTargetList kept(std::string_view page_folder) && {
    if (names_.empty()) return LinkTargetList(std::move(*this).sorted(), page_folder);
    settle();
    return LinkTargetList(folder_, names_, paths_);
  }

  // Every target once, in byte order.
  std::vector<std::string> sorted() && {
    settle();
    std::vector<std::string> out;
    out.reserve(names_.size() + paths_.size());  // kept with the book, one list per page
    std::size_t next = 0;  // the paths merged in between, one equal to a name's left out
    for (std::string_view name : names_) {
      std::string joined(folder_.size() + 1 + name.size(), '/');
      std::memcpy(joined.data(), folder_.data(), folder_.size());
      std::memcpy(joined.data() + folder_.size() + 1, name.data(), name.size());
      for (; next < paths_.size() && paths_[next] <= joined; ++next) {
        if (paths_[next] != joined) out.push_back(std::move(paths_[next]));
      }
      out.push_back(std::move(joined));
    }
    for (; next < paths_.size(); ++next) out.push_back(std::move(paths_[next]));
    out.shrink_to_fit();
    return out;
  }

 private:
  void settle() {
    text::sort_by_text(names_, [](std::string_view name) { return name; });
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    std::sort(paths_.begin(), paths_.end());
    paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
  }

  std::string folder_;
  std::vector<std::string_view> names_;
  std::vector<std::string> paths_;
};

// Whether an embed fence may open at `rest`: three backticks or tildes, then the word
// "embed" (as the walk reads a fence's first word).
bool may_open_embed_fence(std::string_view rest) {
  if (!rest.starts_with("```") && !rest.starts_with("~~~")) return false;
  rest.remove_prefix(3);
  while (!rest.empty() && std::string_view(" \t\r\n\f\v").find(rest.front()) != std::string_view::npos)
    rest.remove_prefix(1);
  return rest.starts_with("embed");
}

// Whether the walk over the lines of `text` finds no link target but those after its
// "](" marks (and the front matter's parent), and `inline_links` is how many "](" it
// holds: no "]:" (a reference definition or a footnote), no src=" or href=", no embed
// fence. One pass over the bytes, sixteen at a time where the processor has SSE2, that
// stops only at the four bytes those start with: separate searches for each, and for
// the word "embed", took most of the time the walk they stand for took.
bool walk_finds_only_inline_targets(std::string_view text, std::size_t inline_links) {
  std::size_t openers = 0;
  // Whether the mark at `at` leaves the walk's targets to the inline links.
  auto holds = [&](std::size_t at) {
    switch (text[at]) {
      case ']':
        if (at + 1 < text.size() && text[at + 1] == ':') return false;
        if (at + 1 < text.size() && text[at + 1] == '(') ++openers;
        return true;
      case '"': {
        const std::string_view before = text.substr(0, at);
        return !before.ends_with("src=") && !before.ends_with("href=");
      }
      default: return !may_open_embed_fence(text.substr(at));
    }
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i close = _mm_set1_epi8(']');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i tick = _mm_set1_epi8('`');
  const __m128i tilde = _mm_set1_epi8('~');
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, close), _mm_cmpeq_epi8(bytes, quote)),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, tick), _mm_cmpeq_epi8(bytes, tilde)));
    for (auto found = static_cast<unsigned>(_mm_movemask_epi8(marks)); found != 0; found &= found - 1) {
      if (!holds(at + static_cast<std::size_t>(std::countr_zero(found)))) return false;
    }
  }
#endif
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if ((c == ']' || c == '"' || c == '`' || c == '~') && !holds(at)) return false;
  }
  return openers == inline_links;
}

}  // namespace

bool parse_holds_link_targets(std::string_view text, const render::WrittenLinks& written) {
  return written.read && written.all_inline && walk_finds_only_inline_targets(text, written.targets.size());
}

namespace {

// The targets of a text whose parse stands for the walk (parse_holds_link_targets).
TargetList targets_of_written_links(std::string_view text, const std::filesystem::path& folder,
                                    const render::WrittenLinks& written,
                                    std::vector<std::string_view>* message_targets) {
  std::vector<std::string_view> targets;
  targets.reserve(written.targets.size());
  for (const auto& span : written.targets) targets.push_back(written.target(text, span));
  TargetList found;
  scan_written_targets(text, folder, targets, found);
  if (message_targets) {
    std::erase_if(targets, [](std::string_view target) { return !render::is_local_link_target(target); });
    *message_targets = std::move(targets);
  }
  return found;
}

}  // namespace

std::vector<std::string> link_targets_of_parsed_text(std::string_view text, const std::filesystem::path& folder,
                                                     const render::WrittenLinks& written,
                                                     std::vector<std::string_view>* message_targets) {
  if (!parse_holds_link_targets(text, written)) return link_targets_of_text(text, folder, message_targets);
  return targets_of_written_links(text, folder, written, message_targets).sorted();
}

LinkTargetList kept_link_targets_of_parsed_text(std::string_view text, const std::filesystem::path& folder,
                                                const render::WrittenLinks& written,
                                                std::vector<std::string_view>* message_targets) {
  if (!parse_holds_link_targets(text, written))
    return LinkTargetList(link_targets_of_text(text, folder, message_targets), folder.native());
  return targets_of_written_links(text, folder, written, message_targets).kept(folder.native());
}

std::vector<std::string> link_targets_of_text(std::string_view text, const std::filesystem::path& folder,
                                              std::vector<std::string_view>* message_targets) {
  // Every rewritten form names its target after one of these: most texts hold none.
  constexpr std::string_view openers[] = {"](", "]:", "src", "href"};
  if (std::none_of(std::begin(openers), std::end(openers),
                   [&](std::string_view opener) { return text.find(opener) != std::string_view::npos; }) &&
      !holds_parent_key(text)) {
    if (message_targets) *message_targets = render::message_link_target_views(text);
    return {};
  }
  TargetList targets;
  if (!message_targets) {
    scan_move_targets(text, folder, targets);
    return std::move(targets).sorted();
  }
  // One walk over the lines for both scans: each was about a twentieth of a load.
  render::MessageLinkLines message_lines;
  scan_move_targets(text, folder, targets, &message_lines);
  *message_targets = std::move(message_lines).take();
  return std::move(targets).sorted();
}

bool page_may_link_into(const Book& book, std::size_t index, const std::vector<std::string>& places) {
  if (index >= book.link_targets.size()) return true;
  const auto& targets = book.link_targets[index];
  return std::any_of(places.begin(), places.end(),
                     [&](const std::string& place) { return targets.any_at_or_below(place); });
}

}  // namespace zenip::book
