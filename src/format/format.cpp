/*
 * Keeps the ordered handler list and answers questions over it: by name, by extension, by best
 * score, or as a listing. The built-in handlers are static objects, so the pointers
 * `diagram_formats` gives out stay good however often the list is copied or rebuilt.
 * `path_extension` gives the lower-case form that the test made by `diagram_extension_test`
 * compares exactly.
 */
#include "format/format.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "format/mermaid/mermaid.hpp"
#include "format/svg/svg.hpp"

namespace zenip::format {

const record::Struct& describe(record::Tag<RenderSpec>) {
  using namespace record;
  static const Struct s = structure("RenderSpec", {
      field<&RenderSpec::engine>("engine"),
      field<&RenderSpec::options>("options", defaulted, omit_empty),
  });
  return s;
}

FormatRegistry diagram_formats() {
  static const mermaid::MermaidFormat mermaid_handler;
  static const svg::SvgFormat svg_handler;
  // The order matters: the first handler is the fallback of `pick_format`, and the later one wins
  // its ties.
  return {&mermaid_handler, &svg_handler};
}

const DiagramFormat* format_by_id(const FormatRegistry& registry, std::string_view name) {
  for (const auto* handler : registry) {
    if (handler->id() == name) return handler;
  }
  return nullptr;
}

std::function<bool(std::string_view)> diagram_extension_test(const FormatRegistry& registry) {
  std::vector<std::string> names;
  for (const auto* handler : registry) {
    names.emplace_back(handler->id());
    for (auto known : handler->extensions()) names.emplace_back(known);
  }
  // The names are copied into the closure, so the test works on after the registry is gone.
  return [names = std::move(names)](std::string_view extension) {
    return std::find(names.begin(), names.end(), extension) != names.end();
  };
}

const DiagramFormat& pick_format(const FormatRegistry& registry, const std::filesystem::path& path,
                                 std::string_view text) {
  const DiagramFormat* choice = nullptr;
  std::uint8_t best = 0;
  for (const auto* handler : registry) {
    auto score = handler->score(path, text);
    // `>=` hands a tie to the later handler: scores 5 and 5 pick the second, 5 and 0 the first,
    // since 0 does not qualify.
    if (score > 0 && score >= best) {
      choice = handler;
      best = score;
    }
  }
  // `front()` needs a registry that is not empty.
  return choice ? *choice : *registry.front();
}

std::optional<std::string> path_extension(const std::filesystem::path& path) {
  std::string_view whole = path.native();
  // Trailing separators and "." components name no file of their own.
  while (whole.ends_with('/') || whole.ends_with("/.")) whole.remove_suffix(whole.ends_with('/') ? 1 : 2);
  // By now `a/b.SVG/./` is down to `a/b.SVG`, which gives `svg`.
  auto slash = whole.rfind('/');
  auto name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  if (name.empty() || name == "..") return std::nullopt;
  auto dot = name.rfind('.');
  // `.mmd` has its dot in front and so no extension, while `a.` has an empty one.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  auto extension = name.substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return std::nullopt;
  std::string lower(extension);
  for (char& c : lower) {
    c = text::ascii_lower(c);
  }
  return lower;
}

std::vector<model::FormatEntry> formats_list(const FormatRegistry& registry) {
  std::vector<model::FormatEntry> list;
  list.reserve(registry.size());
  auto texts = [](const auto& items) {
    return std::vector<std::string>(items.begin(), items.end());
  };
  for (const auto* handler : registry) {
    list.push_back({std::string(handler->id()), std::string(handler->title()), texts(handler->extensions()),
                    texts(handler->kinds()), handler->render_spec().engine});
  }
  return list;
}

}  // namespace zenip::format
