#include "book/page_links.hpp"

#include <algorithm>
#include <iterator>

#include <boost/unordered/unordered_flat_set.hpp>

#include "book/work_pool.hpp"

namespace zenip::book {

namespace {

bool holds_link_mark(std::string_view text) { return text.find("](") != std::string_view::npos; }

}  // namespace

std::vector<LinkSource> link_texts_of_page(std::span<const model::PropertyEntry> properties,
                                           std::span<const std::string> questions_sources,
                                           const std::filesystem::path& shown_file) {
  std::vector<LinkSource> out;
  auto take = [&](const std::string& text) {
    if (holds_link_mark(text)) out.push_back({shown_file, text});
  };
  for (const auto& property : properties) {
    if (const auto* list = std::get_if<std::vector<std::string>>(&property.value)) {
      for (const auto& item : *list) take(item);
    } else {
      take(std::get<std::string>(property.value));
    }
  }
  for (const auto& source : questions_sources) take(source);
  return out;
}

bool properties_hold_link_mark(std::span<const model::PropertyEntry> properties) {
  return std::any_of(properties.begin(), properties.end(), [](const model::PropertyEntry& property) {
    if (const auto* list = std::get_if<std::vector<std::string>>(&property.value))
      return std::any_of(list->begin(), list->end(), [](const std::string& item) { return holds_link_mark(item); });
    return holds_link_mark(std::get<std::string>(property.value));
  });
}

namespace {

// The targets of one text, views into it: `read_targets` when given, else read here
// into `own`.
const std::vector<std::string_view>& targets_of_text(std::string_view text,
                                                     const std::vector<std::string_view>* read_targets,
                                                     std::vector<std::string_view>& own) {
  if (read_targets) return *read_targets;
  own = render::message_link_target_views(text);
  return own;
}

// Resolves each of the targets against `base` once, where it first appears (its probes
// in that order), and hands it to `take(target, link)`.
template <class Take>
void resolve_each_once(const render::LinkBook& book, const std::filesystem::path& base,
                       const std::vector<std::string_view>& targets, std::vector<render::LinkProbe>* probes,
                       Take take) {
  const render::LinkBase folder = render::link_base(book, base);
  boost::unordered_flat_set<std::string_view, std::hash<std::string_view>> seen;
  seen.reserve(targets.size());
  if (probes && probes->capacity() - probes->size() < targets.size()) {
    // Most links ask one question; room grown by doubling, as texts come one by one.
    probes->reserve(std::max(2 * probes->capacity(), probes->size() + targets.size()));
  }
  for (auto target : targets) {
    if (seen.insert(target).second) take(target, render::link_target_of(book, folder, target, probes));
  }
}

// A text with this many distinct targets has them resolved on several cores, a part of
// at least this many on each: the parts' tables and questions are joined in order, so
// that the table and the probes are the ones one core makes.
constexpr std::size_t targets_per_part = 8192;

// Each target once, in the order they first appear.
std::vector<std::string_view> distinct_targets(const std::vector<std::string_view>& targets) {
  boost::unordered_flat_set<std::string_view, std::hash<std::string_view>> seen;
  seen.reserve(targets.size());
  std::vector<std::string_view> distinct;
  distinct.reserve(targets.size());
  for (auto target : targets) {
    if (seen.insert(target).second) distinct.push_back(target);
  }
  return distinct;
}

// The targets resolved in order into `table`, their questions added to `probes`.
void resolve_into(const render::LinkBook& book, const render::LinkBase& folder,
                  std::span<const std::string_view> targets, std::vector<render::LinkProbe>* probes,
                  model::PageLinks::Builder& table) {
  // A link's texts are about its target and, for one that leads nowhere, the target
  // again in the reason: room for about that much, given back when it was too much.
  std::size_t target_bytes = 0;
  for (auto target : targets) target_bytes += target.size();
  table.reserve(targets.size(), 2 * target_bytes + 32 * targets.size());
  for (auto target : targets) table.add(target, render::link_target_of(book, folder, target, probes));
}

// The table of the targets of one text written in `base`'s folder.
model::PageLinks table_of_targets(const render::LinkBook& book, const std::filesystem::path& base,
                                  const std::vector<std::string_view>& targets,
                                  std::vector<render::LinkProbe>* probes, std::size_t threads) {
  const render::LinkBase folder = render::link_base(book, base);
  const std::vector<std::string_view> distinct = distinct_targets(targets);
  // The cores are counted (a system call) only for a text that could use more than one.
  const std::size_t wanted = distinct.size() / targets_per_part;
  const std::size_t parts = wanted <= 1 ? 1 : std::min(wanted, threads == 0 ? default_thread_count() : threads);
  if (probes && probes->capacity() - probes->size() < distinct.size()) {
    // Most links ask one question; room grown by doubling, as texts come one by one.
    probes->reserve(std::max(2 * probes->capacity(), probes->size() + distinct.size()));
  }
  std::vector<model::PageLinks::Builder> tables(parts);
  std::vector<std::vector<render::LinkProbe>> part_probes(parts);
  parallel_for(parts, parts, [&](std::size_t part) {
    const std::size_t from = distinct.size() * part / parts;
    const std::size_t to = distinct.size() * (part + 1) / parts;
    std::vector<render::LinkProbe>* asked = !probes ? nullptr : part == 0 ? probes : &part_probes[part];
    if (asked && part > 0) asked->reserve(to - from);
    resolve_into(book, folder, std::span(distinct).subspan(from, to - from), asked, tables[part]);
  });
  for (std::size_t part = 1; part < parts; ++part) {
    tables.front().append(std::move(tables[part]));
    if (probes) std::move(part_probes[part].begin(), part_probes[part].end(), std::back_inserter(*probes));
  }
  return std::move(tables.front()).done();
}

// The same as a map; `read_targets` as targets_of_text.
LinkMap links_of_text(const render::LinkBook& book, const std::filesystem::path& base, std::string_view text,
                      std::vector<render::LinkProbe>* probes, const std::vector<std::string_view>* read_targets) {
  std::vector<std::string_view> own;
  LinkMap out;
  resolve_each_once(book, base, targets_of_text(text, read_targets, own), probes,
                    [&](std::string_view target, model::LinkTarget&& link) {
                      out.emplace(std::string(target), std::move(link));
                    });
  return out;
}

}  // namespace

LinkMap page_links_of_text(const render::LinkBook& book, const std::filesystem::path& base, std::string_view text,
                           std::vector<render::LinkProbe>* probes) {
  return links_of_text(book, base, text, probes, nullptr);
}

LinkMap page_links_of_sources(const render::LinkBook& book, std::span<const LinkSource> sources,
                              std::vector<render::LinkProbe>* probes) {
  LinkMap out;
  for (const auto& source : sources) {
    const auto base = source.file.has_parent_path() ? source.file.parent_path() : book.root;
    LinkMap links = links_of_text(book, base, source.text, probes, source.targets);
    if (out.empty()) {
      out = std::move(links);  // most pages have one text with links: nothing to merge
      continue;
    }
    for (auto& [target, link] : links) out.insert_or_assign(target, std::move(link));
  }
  return out;
}

model::PageLinks page_link_table_of_sources(const render::LinkBook& book, std::span<const LinkSource> sources,
                                            std::vector<render::LinkProbe>* probes, std::size_t threads) {
  if (sources.size() != 1) return model::PageLinks(page_links_of_sources(book, sources, probes));
  // Most pages have one text with links: its links go into the table as they are
  // resolved, with no map or list of them between.
  const auto& source = sources.front();
  const auto base = source.file.has_parent_path() ? source.file.parent_path() : book.root;
  std::vector<std::string_view> own;
  return table_of_targets(book, base, targets_of_text(source.text, source.targets, own), probes, threads);
}

std::unordered_map<std::string, LinkMap> collect_page_links(
    const render::LinkBook& book, std::span<const std::pair<std::string, std::vector<LinkSource>>> pages,
    std::size_t threads) {
  // Each page's map is made on its own (in parallel), then they are gathered in page
  // order, so a later page of the same id still wins whatever the thread count.
  std::vector<LinkMap> maps(pages.size());
  parallel_for(pages.size(), threads, [&](std::size_t i) { maps[i] = page_links_of_sources(book, pages[i].second); });
  std::unordered_map<std::string, LinkMap> out;
  out.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) out.insert_or_assign(pages[i].first, std::move(maps[i]));
  return out;
}

}  // namespace zenip::book
