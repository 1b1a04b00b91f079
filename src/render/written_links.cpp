#include "render/written_links.hpp"

#include <algorithm>
#include <optional>

namespace zenip::render {

namespace {

bool ends_inline_target(char c) {
  return c == ')' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The offset in `text` of the "](" in `element` (a link's or picture's range) after
// which its destination `url` is written as it is, followed by what ends an inline
// target; the last such one, since a link's own destination comes after those of the
// pictures inside it. None when the element writes it otherwise.
std::optional<std::size_t> written_target_at(std::string_view text, std::uint32_t begin, std::uint32_t end,
                                             std::string_view url) {
  if (end > text.size() || begin >= end) return std::nullopt;
  const std::string_view element = text.substr(begin, end - begin);
  std::size_t at = element.size();
  while (at > 0) {
    const std::size_t opener = element.rfind("](", at - 1);
    if (opener == std::string_view::npos) return std::nullopt;
    const std::size_t start = opener + 2;
    if (element.substr(start).starts_with(url) && start + url.size() < element.size() &&
        ends_inline_target(element[start + url.size()]))
      return begin + start;
    at = opener;
  }
  return std::nullopt;
}

}  // namespace

WrittenLinks written_links_of(std::span<const Event> events, std::string_view text) {
  WrittenLinks links;
  links.read = true;
  for (const Event& e : events) {
    if (e.kind != EventKind::start || (e.tag != Tag::link && e.tag != Tag::image)) continue;
    if (auto at = written_target_at(text, e.begin, e.end, e.text)) {
      links.targets.push_back({static_cast<std::uint32_t>(*at), static_cast<std::uint32_t>(e.text.size())});
      continue;
    }
    if (e.end <= text.size() && e.begin < e.end && text.substr(e.begin, e.end - e.begin).find("](") == std::string_view::npos)
      continue;  // an autolink or a reference: no target after "]("
    links.all_inline = false;
  }
  // Each "](" stands for one link: two links found at one place are not both it.
  std::vector<std::uint32_t> begins(links.targets.size());
  std::transform(links.targets.begin(), links.targets.end(), begins.begin(),
                 [](const WrittenLinks::Span& span) { return span.begin; });
  std::sort(begins.begin(), begins.end());
  if (std::adjacent_find(begins.begin(), begins.end()) != begins.end()) links.all_inline = false;
  return links;
}

}  // namespace zenip::render
