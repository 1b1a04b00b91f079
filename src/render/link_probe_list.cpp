#include "render/link_probe_list.hpp"

#include <stdexcept>

namespace zenip::render {

namespace {

std::uint32_t text_size(std::size_t size) {
  // A page's probe texts are far below 4 GiB; a larger one would be cut off silently.
  if (size >= UINT32_MAX) throw std::length_error("link probe texts of 4 GiB or more");
  return static_cast<std::uint32_t>(size);
}

}  // namespace

LinkProbeList::LinkProbeList(const std::vector<LinkProbe>& probes) {
  // The folder of the first path that has one: a page's links are read from its folder,
  // and most lead to its neighbours.
  for (const auto& probe : probes) {
    if (const auto slash = probe.path.rfind('/'); slash != std::string::npos) {
      folder_ = probe.path.substr(0, slash + 1);
      break;
    }
  }
  std::size_t bytes = 0;
  for (const auto& probe : probes) {
    const bool in_folder = !folder_.empty() && probe.path.starts_with(folder_);
    bytes += probe.path.size() - (in_folder ? folder_.size() : 0) + probe.page.size();
  }
  texts_.reserve(text_size(bytes));
  entries_.reserve(probes.size());
  for (const auto& probe : probes) {
    const bool in_folder = !folder_.empty() && probe.path.starts_with(folder_);
    const std::string_view path = std::string_view(probe.path).substr(in_folder ? folder_.size() : 0);
    entries_.push_back({static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(path.size()),
                        static_cast<std::uint32_t>(probe.page.size()), probe.asked, probe.exists, in_folder});
    texts_.append(path).append(probe.page);
  }
}

LinkProbeList::View LinkProbeList::operator[](std::size_t index) const {
  const Entry& entry = entries_[index];
  const std::string_view texts(texts_);
  return {entry.asked, entry.in_folder ? std::string_view(folder_) : std::string_view(),
          texts.substr(entry.at, entry.path), entry.exists, texts.substr(entry.at + entry.path, entry.page)};
}

bool operator==(const LinkProbeList& a, const LinkProbeList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = a[i], y = b[i];
    if (x.asked != y.asked || x.exists != y.exists || !x.path_is(y.path()) || x.page != y.page) return false;
  }
  return true;
}

}  // namespace zenip::render
