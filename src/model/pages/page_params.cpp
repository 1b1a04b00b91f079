/*
 * Gives the record code the field tables of the page methods' parameters and answers: for each
 * record its name, its members with their keys, and marks for fields that may be missing or are
 * left out. Each table is a function's static, built on the first call and handed out by reference
 * from then on. The order of the fields is part of the interface, since a record can also be read
 * by position from an array. The key is a string of its own, so renaming a member changes nothing
 * for callers, while renaming a key does. The lines at the end make the codecs that the header
 * declares as made elsewhere.
 */
#include "model/pages/page_params.hpp"

namespace zenip::model {

using namespace record;

// By position, ["book", "plan", true] sets `layers` and leaves `archived` at its default, false. A
// new field belongs at the end, or such calls would fill the wrong member.
const Struct& describe(Tag<PageGetParams>) {
  static const Struct s = structure("PageGetParams", {
      field<&PageGetParams::document>("document"),
      field<&PageGetParams::page>("page"),
      field<&PageGetParams::layers>("layers", defaulted),
      field<&PageGetParams::archived>("archived", defaulted),
  });
  return s;
}

// All four are plain strings, so a changed order would still read without an error and mix up the
// two books.
const Struct& describe(Tag<PageImageCopyParams>) {
  using P = PageImageCopyParams;
  static const Struct s = structure("PageImageCopyParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::from>("from"),
      field<&P::path>("path"),
  });
  return s;
}

// `done` carries no default mark although its member starts as false: a caller has to say whether
// the tasks are ticked or cleared. Without `author` the change counts as the agent's.
const Struct& describe(Tag<TaskCheckParams>) {
  using P = TaskCheckParams;
  static const Struct s = structure("TaskCheckParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::keys>("keys"),
      field<&P::done>("done"),
      field<&P::author>("author", defaulted),
  });
  return s;
}

// `author` stands after `value`, so a call by position that names an author must also give a
// value, null to take the property off.
const Struct& describe(Tag<PagePropertyParams>) {
  using P = PagePropertyParams;
  static const Struct s = structure("PagePropertyParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::name>("name"),
      field<&P::value>("value"),
      field<&P::author>("author", defaulted),
  });
  return s;
}

// Both fields are defaulted because they are read from the same object as another record's: one
// that has neither reads as false and an empty identity.
const Struct& describe(Tag<PageWriterParams>) {
  static const Struct s = structure("PageWriterParams", {
      field<&PageWriterParams::current>("current", defaulted),
      field<&PageWriterParams::caller>("caller", defaulted),
  });
  return s;
}

// `page` and `path` are both optional, and nothing in this table demands one of them or refuses
// both.
const Struct& describe(Tag<PageUnlinkParams>) {
  static const Struct s = structure("PageUnlinkParams", {
      field<&PageUnlinkParams::document>("document"),
      field<&PageUnlinkParams::page>("page"),
      field<&PageUnlinkParams::path>("path"),
  });
  return s;
}

// Here `page` comes last and `path` second, unlike in most of these records, which matters to
// calls by position.
const Struct& describe(Tag<PageLinkParams>) {
  using P = PageLinkParams;
  static const Struct s = structure("PageLinkParams", {
      field<&P::document>("document"),
      field<&P::path>("path"),
      field<&P::title>("title"),
      field<&P::parent>("parent"),
      field<&P::page>("page"),
  });
  return s;
}

// `already` needs both marks: it is left out when false, and the default lets an answer without it
// be read back as false.
const Struct& describe(Tag<PageLinkResult>) {
  using R = PageLinkResult;
  static const Struct s = structure("PageLinkResult", {
      field<&R::page>("page"),
      field<&R::path>("path"),
      field<&R::file>("file"),
      field<&R::already>("already", defaulted, omit_false),
      field<&R::archived>("archived", omit_absent),
  });
  return s;
}

// `base` and `source` are both strings, base first; swapped in a call by position they would still
// be read. Without `conflicts` the list is empty.
const Struct& describe(Tag<PageSaveParams>) {
  using P = PageSaveParams;
  static const Struct s = structure("PageSaveParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::base>("base"),
      field<&P::source>("source"),
      field<&P::conflicts>("conflicts", defaulted),
  });
  return s;
}

// One rename as a pair, old name first; DiagramSaveParams holds a list of these.
const Struct& describe(Tag<Renamed>) {
  static const Struct s = structure("Renamed", {field<&Renamed::from>("from"), field<&Renamed::to>("to")});
  return s;
}

// The optional `page` and `diagram` stand before the required texts, so a call by position has to
// hold their places with null.
const Struct& describe(Tag<DiagramSaveParams>) {
  using P = DiagramSaveParams;
  static const Struct s = structure("DiagramSaveParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::diagram>("diagram"),
      field<&P::base>("base"),
      field<&P::source>("source"),
      field<&P::renamed>("renamed", defaulted),
  });
  return s;
}

// Without `whole` the member stays false.
const Struct& describe(Tag<BlockUpdateParams>) {
  using P = BlockUpdateParams;
  static const Struct s = structure("BlockUpdateParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::block>("block"),
      field<&P::base>("base"),
      field<&P::source>("source"),
      field<&P::whole>("whole", defaulted),
  });
  return s;
}

// Apart from the document everything is optional, `note` included.
const Struct& describe(Tag<DiagramReworkParams>) {
  using P = DiagramReworkParams;
  static const Struct s = structure("DiagramReworkParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::diagram>("diagram"),
      field<&P::note>("note"),
  });
  return s;
}

// Several methods share this record, so a field added here would be taken by all of them.
const Struct& describe(Tag<PageTargetParams>) {
  static const Struct s = structure("PageTargetParams", {
      field<&PageTargetParams::document>("document"),
      field<&PageTargetParams::page>("page"),
  });
  return s;
}

// The token is the one that PageResult gives out as `undo`.
const Struct& describe(Tag<PageUndoParams>) {
  static const Struct s = structure("PageUndoParams", {field<&PageUndoParams::token>("token")});
  return s;
}

// Both places are optional; with neither, the page goes to the top of the book.
const Struct& describe(Tag<PageCreateParams>) {
  static const Struct s = structure("PageCreateParams", {
      field<&PageCreateParams::document>("document"),
      field<&PageCreateParams::parent>("parent"),
      field<&PageCreateParams::folder>("folder"),
  });
  return s;
}

// The four optional places share one type and are told apart by key or position alone: to stand
// before a folder, a call by position reads ["book", "plan", null, null, "guides"].
const Struct& describe(Tag<PageMoveParams>) {
  using P = PageMoveParams;
  static const Struct s = structure("PageMoveParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::parent>("parent"),
      field<&P::before>("before"),
      field<&P::before_section>("before_section"),
      field<&P::folder>("folder"),
  });
  return s;
}

// Has the shape of PageFileParams; only the third key, `title` against `name`, tells the two
// apart.
const Struct& describe(Tag<PageTitleParams>) {
  static const Struct s = structure("PageTitleParams", {
      field<&PageTitleParams::document>("document"),
      field<&PageTitleParams::page>("page"),
      field<&PageTitleParams::title>("title"),
  });
  return s;
}

const Struct& describe(Tag<PageFileParams>) {
  static const Struct s = structure("PageFileParams", {
      field<&PageFileParams::document>("document"),
      field<&PageFileParams::page>("page"),
      field<&PageFileParams::name>("name"),
  });
  return s;
}

// `favorite` has no default mark, so that leaving it out is not taken for a wish to unpin the
// page.
const Struct& describe(Tag<PageFavoriteParams>) {
  static const Struct s = structure("PageFavoriteParams", {
      field<&PageFavoriteParams::document>("document"),
      field<&PageFavoriteParams::page>("page"),
      field<&PageFavoriteParams::favorite>("favorite"),
  });
  return s;
}

const Struct& describe(Tag<FavoritesOrderParams>) {
  static const Struct s = structure("FavoritesOrderParams", {
      field<&FavoritesOrderParams::document>("document"),
      field<&FavoritesOrderParams::favorites>("favorites"),
  });
  return s;
}

// The two places have the same keys and the same order as in PageMoveParams.
const Struct& describe(Tag<SectionMoveParams>) {
  using P = SectionMoveParams;
  static const Struct s = structure("SectionMoveParams", {
      field<&P::document>("document"),
      field<&P::section>("section"),
      field<&P::before>("before"),
      field<&P::before_section>("before_section"),
  });
  return s;
}

// The member is called template_name because `template` is a C++ keyword; callers use the key
// "template".
const Struct& describe(Tag<PageTemplateParams>) {
  static const Struct s = structure("PageTemplateParams", {
      field<&PageTemplateParams::document>("document"),
      field<&PageTemplateParams::page>("page"),
      field<&PageTemplateParams::template_name>("template"),
  });
  return s;
}

// `quote` is a plain string with a default, not an optional: left out it is empty, but null is
// refused. The optional fields around it need no mark to be absent.
const Struct& describe(Tag<PageSubpageParams>) {
  using P = PageSubpageParams;
  static const Struct s = structure("PageSubpageParams", {
      field<&P::document>("document"),
      field<&P::parent>("parent"),
      field<&P::title>("title"),
      field<&P::quote>("quote", defaulted),
      field<&P::anchor>("anchor"),
      field<&P::template_name>("template"),
      field<&P::content>("content"),
  });
  return s;
}

// `parent` comes before `page`; both are page keys in strings, so swapping them would go unnoticed
// by the reader.
const Struct& describe(Tag<PageSubpageUndoParams>) {
  static const Struct s = structure("PageSubpageUndoParams", {
      field<&PageSubpageUndoParams::document>("document"),
      field<&PageSubpageUndoParams::parent>("parent"),
      field<&PageSubpageUndoParams::page>("page"),
  });
  return s;
}

// `dir` is held as a string, not as a filesystem path like the other folder and file members,
// hence the path mark.
const Struct& describe(Tag<PageBrowseParams>) {
  static const Struct s = structure("PageBrowseParams", {
      field<&PageBrowseParams::document>("document"),
      field<&PageBrowseParams::dir>("dir", path_string),
  });
  return s;
}

// The three counts have no omit mark and so are written even when 0, while `deleted` and the
// absent texts are left out.
const Struct& describe(Tag<PageResult>) {
  using R = PageResult;
  static const Struct s = structure("PageResult", {
      field<&R::page>("page"),
      field<&R::title>("title"),
      field<&R::links>("links"),
      field<&R::threads>("threads"),
      field<&R::sub_pages>("sub_pages"),
      field<&R::undo>("undo", omit_absent),
      field<&R::deleted>("deleted", defaulted, omit_false),
      field<&R::link>("link", omit_absent),
      field<&R::renamed>("renamed", omit_absent),
      field<&R::filed>("filed", omit_absent),
  });
  return s;
}

// No field carries a mark, so `linked_from` is there even as an empty list. The counts stand in
// another order than in PageResult, where `links` comes first.
const Struct& describe(Tag<PageFacts>) {
  using F = PageFacts;
  static const Struct s = structure("PageFacts", {
      field<&F::page>("page"),
      field<&F::title>("title"),
      field<&F::path>("path"),
      field<&F::threads>("threads"),
      field<&F::sub_pages>("sub_pages"),
      field<&F::links>("links"),
      field<&F::linked_from>("linked_from"),
  });
  return s;
}

// Unlike `deleted` in PageResult, the three flags are written when false too.
const Struct& describe(Tag<BrowseEntry>) {
  using E = BrowseEntry;
  static const Struct s = structure("BrowseEntry", {
      field<&E::name>("name"),
      field<&E::path>("path"),
      field<&E::folder>("folder"),
      field<&E::in_book>("in_book"),
      field<&E::linked>("linked"),
  });
  return s;
}

// `parent` is left out when there is none; `entries` is written through BrowseEntry's own table.
const Struct& describe(Tag<PageBrowseResult>) {
  static const Struct s = structure("PageBrowseResult", {
      field<&PageBrowseResult::dir>("dir"),
      field<&PageBrowseResult::parent>("parent", omit_absent),
      field<&PageBrowseResult::entries>("entries"),
  });
  return s;
}

}  // namespace zenip::model

// Every record the header lists as made elsewhere needs its one line here, outside the namespace
// and with its full name. The order of the lines is free: PageMoveParams stands in another place
// here than among the tables above.
ZENIP_CODEC_MADE_HERE(zenip::model::PageGetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageImageCopyParams);
ZENIP_CODEC_MADE_HERE(zenip::model::TaskCheckParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PagePropertyParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageWriterParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageUnlinkParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageLinkParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageLinkResult);
ZENIP_CODEC_MADE_HERE(zenip::model::PageSaveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::Renamed);
ZENIP_CODEC_MADE_HERE(zenip::model::DiagramSaveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::BlockUpdateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DiagramReworkParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageTargetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageUndoParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageCreateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageTemplateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageSubpageParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageSubpageUndoParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageMoveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageTitleParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageFileParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageFavoriteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FavoritesOrderParams);
ZENIP_CODEC_MADE_HERE(zenip::model::SectionMoveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageBrowseParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PageResult);
ZENIP_CODEC_MADE_HERE(zenip::model::PageFacts);
ZENIP_CODEC_MADE_HERE(zenip::model::BrowseEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::PageBrowseResult);
