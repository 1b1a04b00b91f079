#include "render/parse_memo.hpp"

#include <array>
#include <mutex>

namespace zenip::render {

namespace {

struct RecentParse {
  std::shared_ptr<const KeptParse> parse;
  MarkdownOptions options;
};

std::mutex recent_parses_lock;
std::array<RecentParse, 2> recent_parses;  // the newest first

bool parse_holds(const RecentParse& entry, std::string_view text, const MarkdownOptions& options) {
  // A parse that left paragraphs unread serves no reader that reads them.
  return entry.parse && entry.options == options && entry.parse->text == text;
}

}  // namespace

std::shared_ptr<const KeptParse> parse_markdown_kept(std::string_view text, const MarkdownOptions& options, bool keep) {
  const bool large = text.size() >= kept_parse_min_bytes;
  if (large) {
    std::lock_guard lock(recent_parses_lock);
    for (auto& entry : recent_parses) {
      if (!parse_holds(entry, text, options)) continue;
      auto found = std::move(entry.parse);
      entry = {};
      return found;
    }
  }
  auto made = std::make_shared<KeptParse>();
  if (large && keep) {
    made->text.assign(text);
    made->parsed = parse_markdown(made->text, options);
  } else {
    made->parsed = parse_markdown(text, options);
  }
  if (!large || !keep) return made;
  // Dropped outside the lock: freeing a large parse takes a while.
  RecentParse oldest;
  {
    std::lock_guard lock(recent_parses_lock);
    oldest = std::move(recent_parses.back());
    for (std::size_t i = recent_parses.size() - 1; i > 0; --i) recent_parses[i] = std::move(recent_parses[i - 1]);
    recent_parses.front() = {made, options};
  }
  return made;
}

}  // namespace zenip::render
