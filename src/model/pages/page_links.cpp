/*
 * Keeps one page's links in a single text buffer plus small entries of offsets and sizes, and
 * turns them into a keyed object and back. add_texts is the one place that writes a link's texts,
 * and view is the one that finds them again, so both must walk the fields in the same order.
 * Lookups are binary searches and need the entries sorted by target; Builder leaves them unsorted
 * until done. A new LinkTarget field has to join link_fields, field_count, View, the field arrays
 * of view, operator[] and write_links, and the comparison.
 */
#include "model/pages/page_links.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/text_sort.hpp"

namespace zenip::model {

namespace {

// The fields of a LinkTarget in the order an entry keeps their texts.
constexpr std::optional<std::string> LinkTarget::* const link_fields[] = {
    &LinkTarget::page, &LinkTarget::diagram, &LinkTarget::fragment, &LinkTarget::file, &LinkTarget::broken};

// UINT32_MAX itself is refused too, because as a field's size it means that the field is absent.
std::uint32_t text_size(std::size_t size) {
  // A page's link texts are far below 4 GiB; a larger one would be cut off silently.
  if (size >= UINT32_MAX) throw std::length_error("a link text of 4 GiB or more");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

// Takes the links in any order; of two with the same target the later one wins.
PageLinks::PageLinks(std::initializer_list<std::pair<std::string, LinkTarget>> links) {
  for (const auto& [target, link] : links) insert_or_assign(target, link);
}

std::size_t PageLinks::text_bytes(const LinkTarget& link) {
  std::size_t bytes = 0;
  for (auto field : link_fields) bytes += (link.*field) ? (link.*field)->size() : 0;
  return bytes;
}

// With 10 bytes in the buffer, target "a.md", page "a" and fragment "top" give at 10, target 4,
// sizes 1 and 3 for page and fragment, and a buffer of 18 bytes. A field that is present but empty
// gets size 0 and so stays distinct from an absent one.
PageLinks::Entry PageLinks::add_texts(std::string_view target, const LinkTarget& link) {
  Entry entry;
  entry.at = text_size(texts_.size());
  entry.target = text_size(target.size());
  texts_.append(target);
  for (std::size_t i = 0; i < field_count; ++i) {
    const auto& text = link.*link_fields[i];
    if (!text) continue;
    entry.fields[i] = text_size(text->size());
    texts_.append(*text);
  }
  // Checks the new end of the buffer, so that the next link's offset fits as well.
  text_size(texts_.size());
  return entry;
}

void PageLinks::Builder::reserve(std::size_t links, std::size_t bytes) {
  links_.entries_.reserve(links);
  links_.texts_.reserve(bytes);
}

// Offsets of the later builder count from its own buffer and are moved behind the texts already
// here: with 100 bytes here, its offset 20 becomes 120.
void PageLinks::Builder::append(Builder&& later) {
  const std::size_t offset = links_.texts_.size();
  links_.texts_.append(later.links_.texts_);
  // Checked before any offset is moved: once the joined size fits 32 bits, so does every sum
  // below.
  text_size(links_.texts_.size());
  links_.entries_.reserve(links_.entries_.size() + later.links_.entries_.size());
  for (Entry entry : later.links_.entries_) {
    entry.at += static_cast<std::uint32_t>(offset);
    links_.entries_.push_back(entry);
  }
  later.links_.clear();
}

// Sorts only the entries; the texts stay where they were added, since each entry carries its
// offset. With 1000 bytes used, a capacity of 1300 is given back (300 is over 250) and one of 1200
// is kept.
PageLinks PageLinks::Builder::done() && {
  PageLinks out = std::move(links_);
  std::vector<Entry> sorted;
  sorted.reserve(out.entries_.size());
  for (std::size_t i : text::order_by_text(out.entries_, [&](const Entry& entry) { return out.target_of(entry); }))
    sorted.push_back(out.entries_[i]);
  out.entries_ = std::move(sorted);
  // A book keeps its pages' tables as long as it is loaded: room guessed too large is
  // given back.
  if (out.texts_.capacity() - out.texts_.size() > out.texts_.size() / 4) out.texts_.shrink_to_fit();
  return out;
}

// The index of the first entry not below `target`, which is size() when all are below it; among
// "a" and "c", "b" gives 1.
std::size_t PageLinks::lower_bound(std::string_view target) const {
  const auto found = std::partition_point(entries_.begin(), entries_.end(),
                                          [&](const Entry& entry) { return target_of(entry) < target; });
  return static_cast<std::size_t>(found - entries_.begin());
}

// `index` is not checked. The views point into the buffer, so they hold only until the table is
// changed or destroyed.
PageLinks::View PageLinks::view(std::size_t index) const {
  const Entry& entry = entries_[index];
  View out;
  out.target = target_of(entry);
  std::size_t at = entry.at + entry.target;
  std::optional<std::string_view>* fields[] = {&out.page, &out.diagram, &out.fragment, &out.file, &out.broken};
  for (std::size_t i = 0; i < field_count; ++i) {
    if (entry.fields[i] == absent) continue;
    *fields[i] = std::string_view(texts_.data() + at, entry.fields[i]);
    // Absent fields take no room, so the position moves on only past those present.
    at += entry.fields[i];
  }
  return out;
}

// Only the link's texts are copied; the target still views the buffer.
std::pair<std::string_view, LinkTarget> PageLinks::operator[](std::size_t index) const {
  const View link = view(index);
  std::pair<std::string_view, LinkTarget> out{link.target, {}};
  const std::optional<std::string_view>* fields[] = {&link.page, &link.diagram, &link.fragment, &link.file,
                                                     &link.broken};
  for (std::size_t i = 0; i < field_count; ++i) {
    if (*fields[i]) out.second.*link_fields[i] = std::string(**fields[i]);
  }
  return out;
}

std::optional<LinkTarget> PageLinks::find(std::string_view target) const {
  const std::size_t at = lower_bound(target);
  if (at == entries_.size() || target_of(entries_[at]) != target) return std::nullopt;
  return (*this)[at].second;
}

LinkTarget PageLinks::at(std::string_view target) const {
  auto link = find(target);
  if (!link) throw std::out_of_range("the page has no link to " + std::string(target));
  return std::move(*link);
}

// `target` must not view this table's own buffer: add_texts may move that buffer before the
// comparison below reads `target`.
void PageLinks::insert_or_assign(std::string_view target, const LinkTarget& link) {
  // The texts of a replaced link stay in the buffer unused: only a reader that meets a
  // target twice replaces one.
  const std::size_t at = lower_bound(target);
  const Entry entry = add_texts(target, link);
  if (at < entries_.size() && target_of(entries_[at]) == target) {
    entries_[at] = entry;
  } else {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
}

void PageLinks::clear() {
  entries_.clear();
  texts_.clear();
}

// Compares texts, not entries: equal tables may differ in offsets and in bytes left by replaced
// links.
bool operator==(const PageLinks& a, const PageLinks& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const PageLinks::View x = a.view(i), y = b.view(i);
    if (x.target != y.target || x.page != y.page || x.diagram != y.diagram || x.fragment != y.fragment ||
        x.file != y.file || x.broken != y.broken) {
      return false;
    }
  }
  return true;
}

}  // namespace zenip::model

namespace zenip::record {

namespace {

using model::LinkTarget;
using model::PageLinks;

// Each link is written through LinkTarget's own codec, so the bytes are those of the map
// it stands for; one LinkTarget per thread takes the texts, keeping its strings' room.
void write_links(Sink& sink, const void* in) {
  thread_local LinkTarget scratch;
  const auto& links = *static_cast<const PageLinks*>(in);
  const Codec& link_codec = codec_of<LinkTarget>();
  sink.begin_object();
  for (std::size_t i = 0; i < links.size(); ++i) {
    const PageLinks::View link = links.view(i);
    const std::pair<std::optional<std::string>*, std::optional<std::string_view>> fields[] = {
        {&scratch.page, link.page},
        {&scratch.diagram, link.diagram},
        {&scratch.fragment, link.fragment},
        {&scratch.file, link.file},
        {&scratch.broken, link.broken}};
    // Every field is either set or reset, so nothing of the previous link stays in the scratch
    // target.
    for (const auto& [field, text] : fields) {
      if (!text) {
        field->reset();
      } else if (*field) {
        (*field)->assign(*text);
      } else {
        field->emplace(*text);
      }
    }
    sink.key(link.target);
    link_codec.write(sink, &scratch);
  }
  sink.end_object();
}

void read_links(Source& source, void* out) {
  auto& links = *static_cast<PageLinks*>(out);
  links.clear();
  detail::read_map(source, [&](std::string_view key) {
    std::string target(key);  // the key's view ends with the value's read
    LinkTarget link;
    codec_of<LinkTarget>().read(source, &link);
    // A key met twice in the object keeps its last link.
    links.insert_or_assign(target, link);
  });
}

}  // namespace

template <>
const Codec& codec_of<PageLinks, detail::Flavor::plain>() {
  static const Codec codec = [] {
    Codec c;
    c.read = read_links;
    c.write = write_links;
    c.empty = [](const void* in) { return static_cast<const PageLinks*>(in)->empty(); };
    // Read and written as the map of targets it stands for, and described as one.
    c.kind = Codec::Kind::map;
    // A function rather than a pointer, so LinkTarget's codec is looked up when asked for, not
    // while this one is being made.
    c.inner = []() { return &codec_of<LinkTarget>(); };
    return c;
  }();
  return codec;
}

}  // namespace zenip::record
