#include "server/watches/watch_targets.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "merge/merge.hpp"

namespace zenip::server {
namespace {

constexpr std::size_t diff_line_limit = 30;

bool is_plain_file(const std::filesystem::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

std::filesystem::path real_path(const std::filesystem::path& path) {
  std::error_code error;
  auto real = fs::canonical(path, error);
  return error ? path.lexically_normal() : real;
}

bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::filesystem::path shown_file(const model::PageEntry& page) { return page.file ? *page.file : page.path; }

// The book's folder and the folders of its pages, as real paths.
std::vector<std::filesystem::path> allowed_folders(const book::Book& book) {
  std::vector<std::filesystem::path> folders{real_path(book.dir)};
  for (const auto& page : book.outline.pages) {
    auto folder = real_path(shown_file(page).parent_path());
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

bool inside_book(const book::Book& book, const std::filesystem::path& file) {
  const auto real = real_path(file);
  const auto folders = allowed_folders(book);
  return std::any_of(folders.begin(), folders.end(), [&](const auto& folder) { return lies_inside(real, folder); });
}

std::string quoted_or_not_set(const std::optional<std::string>& value) {
  return value ? "\"" + *value + "\"" : std::string("not set");
}

std::string with_final_feed(const std::optional<std::string>& text) {
  std::string out = text.value_or("");
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// The diff cut after its first 30 lines, with the count of the lines left out.
std::string cut_diff(const std::string& diff) {
  auto lines = text::split_lines(diff, text::LineEnds::final_feed_ends);
  if (lines.size() <= diff_line_limit) return diff;
  std::string out;
  for (std::size_t i = 0; i < diff_line_limit; ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out + fmt::format("\n... {} more lines", lines.size() - diff_line_limit);
}

}  // namespace

std::optional<std::string> check_watch_target(const model::Watch& watch, std::string_view document_id, bool is_book) {
  if (watch.node) {
    if (is_book && !watch.diagram) return "name the diagram of the node with --diagram, its file or with --page its id";
    if (watch.block || watch.property) return "watch a node, a block or a property, one at a time";
    return std::nullopt;
  }
  if (watch.diagram) return "name the node of the diagram to watch with --node";
  if (!is_book) return fmt::format("{} is a diagram; watch one of its nodes with --node", document_id);
  if (!watch.page) return "name the page to watch with --page";
  if (watch.block && watch.property) return "watch a block or a property, not both; start two watches";
  return std::nullopt;
}

std::optional<std::filesystem::path> watch_diagram_file(const book::Book& book, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::filesystem::path named(name);
  const auto accept = [&](const std::filesystem::path& candidate) {
    return is_plain_file(candidate) && inside_book(book, candidate);
  };
  std::filesystem::path first = named.is_absolute() ? named : book.dir / named;
  if (accept(first)) return first.lexically_normal();
  for (const auto& page : book.outline.pages) {
    auto candidate = shown_file(page).parent_path() / named;
    if (accept(candidate)) return candidate.lexically_normal();
  }
  return std::nullopt;
}

std::optional<std::string> node_snapshot(const model::DiagramOutline& diagram, std::string_view source,
                                         std::string_view name) {
  const model::OutlineNode* node = nullptr;
  for (const auto& n : diagram.nodes) {
    if (n.key == name) {
      node = &n;
      break;
    }
  }
  if (node == nullptr) {
    for (const auto& n : diagram.nodes) {
      if (n.label == name) {
        node = &n;
        break;
      }
    }
  }
  if (node == nullptr) return std::nullopt;
  std::set<std::uint32_t> numbers;
  for (std::uint32_t line = node->start_line; line <= node->end_line && line != 0; ++line) numbers.insert(line);
  for (const auto& edge : diagram.edges) {
    if (edge.from == node->key || edge.to == node->key) numbers.insert(edge.line);
  }
  auto lines = text::split_lines(source);
  std::string out;
  bool first = true;
  for (std::uint32_t number : numbers) {
    if (number == 0 || number > lines.size()) continue;
    std::string_view line = lines[number - 1];
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!first) out += '\n';
    out += line;
    first = false;
  }
  return out;
}

std::string property_snapshot(const model::PropertyValue& value) {
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    std::string joined;
    for (std::size_t i = 0; i < list->size(); ++i) joined += (i ? ", " : "") + (*list)[i];
    return "[" + joined + "]";
  }
  return std::get<std::string>(value);
}

std::string block_snapshot(std::string_view text, std::uint32_t first, std::uint32_t last) {
  if (first == 0) first = 1;
  auto lines = text::split_lines(text);
  std::string out;
  for (std::uint32_t number = first; number <= last && number <= lines.size(); ++number) {
    if (number > first) out += '\n';
    out += lines[number - 1];
  }
  return out;
}

std::string watch_change_text(const model::Watch& watch, const std::optional<std::string>& before,
                              const std::optional<std::string>& now) {
  if (watch.property) {
    return fmt::format("{}: {} -> {}", *watch.property, quoted_or_not_set(before), quoted_or_not_set(now));
  }
  return cut_diff(merge::render_line_diff(with_final_feed(before), with_final_feed(now), 1));
}

std::string watch_target_text(const model::Watch& watch) {
  const std::string page = watch.page.value_or("");
  if (watch.block) return fmt::format("block {} of page {}", *watch.block, page);
  if (watch.property) return fmt::format("property {} of page {}", *watch.property, page);
  if (!watch.node) return fmt::format("page {}", page);
  if (!watch.diagram) return fmt::format("node {}", *watch.node);
  return fmt::format("node {} of diagram {}", *watch.node, *watch.diagram);
}

}  // namespace zenip::server
