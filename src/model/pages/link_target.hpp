#pragma once
// Where one link of a page leads (render/link_check.hpp finds it).
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

// Where one link of a page leads, as the book's link check found it. A working
// link to a page holds `page` alone; a link that leads nowhere holds `broken`.
struct LinkTarget {
  std::optional<std::string> page;      // the page it names, or the page showing its diagram
  std::optional<std::string> diagram;   // the diagram file, relative slash path
  std::optional<std::string> fragment;  // the decoded text after the first "#"
  std::optional<std::string> file;      // a plain file, relative slash path
  std::optional<std::string> broken;    // why the link leads nowhere, for the human
  bool operator==(const LinkTarget&) const = default;
};
const record::Struct& describe(record::Tag<LinkTarget>);

}  // namespace zenip::model

// Its codec is made in model/pages/link_target.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LinkTarget);
