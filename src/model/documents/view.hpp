#pragma once
// The settings of a view block: which pages it shows (`from`), how (`layout`: a board with a
// column per group value, a list with boxes under group headings, or a table), and
// which of their properties, filtered and sorted. Written into the rendered block and
// handed to the page that draws it; never read back.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "model/pages/book_outline.hpp"
#include "model/shared/diagram.hpp"
#include "model/shared/page_property.hpp"

namespace zenip::model {

enum class ViewLayout { board, list, table };
const record::Enum& describe(record::Tag<ViewLayout>);

// The pages whose parent is the page that holds the block.
struct ViewFromChildren {
  bool operator==(const ViewFromChildren&) const = default;
};
const record::Struct& describe(record::Tag<ViewFromChildren>);

// The pages in one folder of the book; the path has no slash at either end.
struct ViewFromFolder {
  std::string path;
  bool operator==(const ViewFromFolder&) const = default;
};
const record::Struct& describe(record::Tag<ViewFromFolder>);

struct ViewFromBook {
  bool operator==(const ViewFromBook&) const = default;
};
const record::Struct& describe(record::Tag<ViewFromBook>);

// The page files listed, in list order, as written.
struct ViewFromPages {
  std::vector<std::string> pages;
  bool operator==(const ViewFromPages&) const = default;
};
const record::Struct& describe(record::Tag<ViewFromPages>);

using ViewSource = std::variant<ViewFromChildren, ViewFromFolder, ViewFromBook, ViewFromPages>;
const record::Union& describe(record::Tag<ViewSource>);

// One condition: `op` is one of "=", "!=", "has", "!has", "in", "~", "<", ">";
// `values` is filled for "in" only.
struct ViewFilter {
  std::string property;
  std::string op;
  std::string value;
  std::vector<std::string> values;
  bool operator==(const ViewFilter&) const = default;
};
const record::Struct& describe(record::Tag<ViewFilter>);

struct ViewSort {
  std::string key = "rank";  // "rank", "title" or a property name
  bool descending = false;
  bool operator==(const ViewSort&) const = default;
};
const record::Struct& describe(record::Tag<ViewSort>);

struct ViewSpec {
  ViewLayout layout = ViewLayout::table;
  ViewSource from = ViewFromChildren{};
  std::optional<std::string> group;
  std::vector<std::string> show;
  std::vector<ViewFilter> filter;
  ViewSort sort;
  std::optional<std::string> done;
  std::optional<std::string> template_name;  // written as `template`
  bool empty = true;                          // false: leave out the empty columns and headings
  std::vector<std::string> card{"progress", "threads", "agent"};
  bool hide_done = false;
  bool wrap = false;
  std::map<std::string, std::uint32_t> widths;  // by property name, in byte order
  std::optional<std::uint32_t> limit;           // cards per board column, from 1
  std::vector<Diagnostic> diagnostics;          // what reading the block found; not written
  bool operator==(const ViewSpec&) const = default;
};
const record::Struct& describe(record::Tag<ViewSpec>);

// One page as a view shows it.
struct ViewRow {
  std::string id;
  std::string title;
  std::string path;  // relative to the book's root, with "/"; the whole path when outside it
  std::optional<std::string> summary;
  std::vector<PropertyEntry> properties;
  std::optional<TaskCount> progress;
  std::optional<double> rank;  // from the page's "rank" property, when it reads as a number
  bool operator==(const ViewRow&) const = default;
};
const record::Struct& describe(record::Tag<ViewRow>);

// A property a view offers: a copy of a catalogue entry, every key written.
struct ViewProperty {
  std::string name;
  PropertyKind kind = PropertyKind::text;
  std::vector<std::string> options;
  bool declared = false;  // the book file declares it
  bool operator==(const ViewProperty&) const = default;
};
const record::Struct& describe(record::Tag<ViewProperty>);

// The data a view block's drawing works from, stored in the rendered block: its
// settings, its rows and the properties it offers.
struct ViewData {
  ViewSpec view;
  std::vector<ViewRow> rows;
  std::vector<ViewProperty> properties;
  bool operator==(const ViewData&) const = default;
};
const record::Struct& describe(record::Tag<ViewData>);

}  // namespace zenip::model

// Their codecs are made in model/documents/view.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewLayout);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewFromChildren);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewFromFolder);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewFromBook);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewFromPages);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewSource);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewFilter);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewSort);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewSpec);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewRow);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewProperty);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewData);
