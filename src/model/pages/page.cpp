/*
 * Describes a rendered page for the record layer, from the whole PageView down to its blocks,
 * diagrams, table of contents and checklists. PageView is the outermost record, Checklist holds
 * its TaskItems and a PageBlock can hold a ColumnPlace. BlockKind is the one enumeration and is
 * written by name. The codecs at the end work from these tables.
 */
#include "model/pages/page.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<BlockKind>) {
  // The names come without their enumerators, so their order is what ties them together: "list" is
  // third and belongs to the third enumerator. A new kind must go in at the same position in both
  // places, or later kinds are written under the wrong name.
  static const Enum e = enumeration<BlockKind>(
      "BlockKind", {"heading", "paragraph", "list", "table", "code", "quote", "rule", "html", "footnote", "diagram",
                    "plugin", "image", "audio", "video"});
  return e;
}

const Struct& describe(Tag<ColumnPlace>) {
  static const Struct s = structure("ColumnPlace", {
      field<&ColumnPlace::columns>("columns"),
      field<&ColumnPlace::column>("column"),
  });
  return s;
}

// One table serves blocks of every kind, so what suits only some of them, such as "level",
// "poster" or "code_lines", is left out when absent. "text" is written even when empty, while an
// empty "html" is dropped.
const Struct& describe(Tag<PageBlock>) {
  using B = PageBlock;
  static const Struct s = structure("PageBlock", {
      field<&B::key>("key"),
      field<&B::id>("id", omit_absent),
      field<&B::kind>("kind"),
      field<&B::start_line>("start_line"),
      field<&B::end_line>("end_line"),
      field<&B::html>("html", defaulted, omit_empty),
      field<&B::text>("text"),
      field<&B::level>("level", omit_absent),
      field<&B::slug>("slug", omit_absent),
      field<&B::diagram>("diagram", omit_absent),
      field<&B::plugin>("plugin", omit_absent),
      field<&B::checksum>("checksum", omit_absent),
      field<&B::poster>("poster", omit_absent),
      field<&B::column>("column", omit_absent),
      field<&B::code_lines>("code_lines", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<RenderOptions>) {
  static const Struct s = structure("RenderOptions", {
      field<&RenderOptions::engine>("engine"),
      field<&RenderOptions::options>("options", defaulted, omit_empty),
  });
  return s;
}

// "path" can be left out, but "source" and "exists" are written for every diagram, so a reader can
// tell a diagram whose file is not there.
const Struct& describe(Tag<DiagramEntry>) {
  using D = DiagramEntry;
  static const Struct s = structure("DiagramEntry", {
      field<&D::id>("id"),
      field<&D::title>("title"),
      field<&D::path>("path", omit_absent),
      field<&D::source>("source"),
      field<&D::exists>("exists"),
      field<&D::format>("format"),
      field<&D::kind>("kind", omit_absent),
      field<&D::outline>("outline"),
      field<&D::render>("render"),
      field<&D::block>("block"),
      field<&D::line>("line"),
      field<&D::nth>("nth", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<TocEntry>) {
  static const Struct s = structure("TocEntry", {
      field<&TocEntry::id>("id"),
      field<&TocEntry::text>("text"),
      field<&TocEntry::level>("level"),
  });
  return s;
}

const Struct& describe(Tag<TaskItem>) {
  static const Struct s = structure("TaskItem", {
      field<&TaskItem::key>("key"),
      field<&TaskItem::text>("text"),
      field<&TaskItem::done>("done"),
      field<&TaskItem::line>("line"),
  });
  return s;
}

// "done" and "total" are written as the record holds them and are not worked out from "items"
// here, so whoever changes an item must keep the counts in step.
const Struct& describe(Tag<Checklist>) {
  using C = Checklist;
  static const Struct s = structure("Checklist", {
      field<&C::key>("key"),
      field<&C::title>("title", omit_absent),
      field<&C::line>("line"),
      field<&C::done>("done"),
      field<&C::total>("total"),
      field<&C::items>("items"),
  });
  return s;
}

const Struct& describe(Tag<PageView>) {
  using V = PageView;
  static const Struct s = structure("PageView", {
      field<&V::document_id>("document_id"),
      field<&V::entry>("entry", flatten),
      field<&V::blocks>("blocks"),
      field<&V::diagrams>("diagrams"),
      field<&V::toc>("toc"),
      field<&V::checklists>("checklists", defaulted, omit_empty),
      field<&V::diagnostics>("diagnostics"),
      field<&V::source>("source"),
      field<&V::exists>("exists"),
      field<&V::pulls>("pulls", defaulted, omit_empty),
  });
  return s;
}

// Made once in this file, as for PageEntry. The defaulted comparison takes in every member, so two
// views are equal only if their entries and all their blocks are too.
ZENIP_RECORD_MEMBERS_MADE_HERE(PageView);
bool PageView::operator==(const PageView&) const = default;

}  // namespace zenip::model

// The enumeration gets its codec through the same macro as the structs, again outside the
// namespace and by full name.
ZENIP_CODEC_MADE_HERE(zenip::model::BlockKind);
ZENIP_CODEC_MADE_HERE(zenip::model::ColumnPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::PageBlock);
ZENIP_CODEC_MADE_HERE(zenip::model::RenderOptions);
ZENIP_CODEC_MADE_HERE(zenip::model::DiagramEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::TocEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::TaskItem);
ZENIP_CODEC_MADE_HERE(zenip::model::Checklist);
ZENIP_CODEC_MADE_HERE(zenip::model::PageView);
