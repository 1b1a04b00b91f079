#pragma once
// The parameter and result records of the page methods that make, take away and
// bring back pages (`page.create`, `page.template`, `page.subpage`, `page.archive`,
// `page.restore`, `page.delete`, `page.undelete`, `page.facts`, `page.browse`), shared
// by the server, the command line and the tests. Read by key from an object or by
// position from an array, fields in declared order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "merge/merge.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/diagram.hpp"
#include "model/shared/page_property.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::model {

// ---- reading and writing a page's content (the methods of other families share them)

// `page.get`: a page rendered as blocks; no page: the book's home page.
struct PageGetParams {
  std::string document;
  std::optional<std::string> page;
  bool layers = false;    // fill in the layers of the page's Figma blocks
  bool archived = false;  // `page` names an archived page
  bool operator==(const PageGetParams&) const = default;
};
const record::Struct& describe(record::Tag<PageGetParams>);

// `page.image_copy`: a picture of another book copied into the page's folder.
struct PageImageCopyParams {
  std::string document;
  std::string page;
  std::string from;  // the book the picture comes from
  std::string path;  // its file in that book, as its /api/file/ address names it
  bool operator==(const PageImageCopyParams&) const = default;
};
const record::Struct& describe(record::Tag<PageImageCopyParams>);

// `task.check`.
struct TaskCheckParams {
  std::string document;
  std::string page;
  std::vector<std::string> keys;  // "plan/3"
  bool done = false;
  Author author = Author::agent;
  bool operator==(const TaskCheckParams&) const = default;
};
const record::Struct& describe(record::Tag<TaskCheckParams>);

// `page.property`: absent or null `value` takes the property off the page.
struct PagePropertyParams {
  std::string document;
  std::string page;
  std::string name;
  std::optional<PropertyValue> value;
  Author author = Author::agent;
  bool operator==(const PagePropertyParams&) const = default;
};
const record::Struct& describe(record::Tag<PagePropertyParams>);

// What the command line sends beside the records of `task.check` and `page.property`:
// the calling agent, as whose write the server notes the page file, and for
// `page.property` `current` (the server fills the value in with the caller's thread or
// name). No field of either record: the server takes each from the object as it comes.
struct PageWriterParams {
  bool current = false;
  AgentIdentity caller;
  bool operator==(const PageWriterParams&) const = default;
};
const record::Struct& describe(record::Tag<PageWriterParams>);

// `page.unlink`: the linked page by its key or by the file it shows.
struct PageUnlinkParams {
  std::string document;
  std::optional<std::string> page;
  std::optional<std::filesystem::path> path;
  bool operator==(const PageUnlinkParams&) const = default;
};
const record::Struct& describe(record::Tag<PageUnlinkParams>);

// `page.link`: a markdown file from outside shown as a page of the book.
struct PageLinkParams {
  std::string document;
  std::filesystem::path path;
  std::optional<std::string> title;
  std::optional<std::string> parent;
  std::optional<std::string> page;
  bool operator==(const PageLinkParams&) const = default;
};
const record::Struct& describe(record::Tag<PageLinkParams>);

// The answer of `page.link` and `page.unlink`: the linked page and the file it shows.
struct PageLinkResult {
  std::string page;
  std::string path;            // the page's `file` value: relative to the page file's folder
  std::filesystem::path file;  // the outside file, absolute
  bool already = false;        // the file was linked before; nothing changed
  std::optional<std::string> archived;  // `page.unlink`: the page's key in the archive
  bool operator==(const PageLinkResult&) const = default;
};
const record::Struct& describe(record::Tag<PageLinkResult>);

// `page.save`.
struct PageSaveParams {
  std::string document;
  std::string page;
  std::string base;
  std::string source;
  std::vector<merge::Conflict> conflicts;
  bool operator==(const PageSaveParams&) const = default;
};
const record::Struct& describe(record::Tag<PageSaveParams>);

// One diagram renamed by a `diagram.save`.
struct Renamed {
  std::string from;
  std::string to;
  bool operator==(const Renamed&) const = default;
};
const record::Struct& describe(record::Tag<Renamed>);

// `diagram.save`.
struct DiagramSaveParams {
  std::string document;
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::string base;
  std::string source;
  std::vector<Renamed> renamed;
  bool operator==(const DiagramSaveParams&) const = default;
};
const record::Struct& describe(record::Tag<DiagramSaveParams>);

// `block.update`.
struct BlockUpdateParams {
  std::string document;
  std::string page;
  std::string block;
  std::string base;
  std::string source;
  bool whole = false;
  bool operator==(const BlockUpdateParams&) const = default;
};
const record::Struct& describe(record::Tag<BlockUpdateParams>);

// `diagram.rework`.
struct DiagramReworkParams {
  std::string document;
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::optional<std::string> note;
  bool operator==(const DiagramReworkParams&) const = default;
};
const record::Struct& describe(record::Tag<DiagramReworkParams>);

// ---- making, taking away and bringing back pages

// A page of a book: `page.facts`, `page.archive`, `page.restore`, `page.delete`,
// `page.create_undo` and `page.reveal`.
struct PageTargetParams {
  std::string document;  // a document id or the book folder's path
  std::string page;      // a page key
  bool operator==(const PageTargetParams&) const = default;
};
const record::Struct& describe(record::Tag<PageTargetParams>);

// `page.undelete`: the token an earlier answer gave.
struct PageUndoParams {
  std::string token;
  bool operator==(const PageUndoParams&) const = default;
};
const record::Struct& describe(record::Tag<PageUndoParams>);

// `page.create`: under a page, at the top of a folder, or at the top of the book.
struct PageCreateParams {
  std::string document;
  std::optional<std::string> parent;  // a page key; the folder is not looked at then
  std::optional<std::string> folder;  // a folder path in the book; "" counts as none
  bool operator==(const PageCreateParams&) const = default;
};
const record::Struct& describe(record::Tag<PageCreateParams>);

// `page.template`.
struct PageTemplateParams {
  std::string document;
  std::string page;
  std::string template_name;  // "template": meeting, meeting.md
  bool operator==(const PageTemplateParams&) const = default;
};
const record::Struct& describe(record::Tag<PageTemplateParams>);

// `page.subpage`: a sub page made of words selected in its parent.
struct PageSubpageParams {
  std::string document;
  std::string parent;
  std::string title;
  std::string quote;  // absent: empty; null is refused
  std::optional<std::string> anchor;
  std::optional<std::string> template_name;  // "template"
  std::optional<std::string> content;
  bool operator==(const PageSubpageParams&) const = default;
};
const record::Struct& describe(record::Tag<PageSubpageParams>);

// `page.subpage_undo`.
struct PageSubpageUndoParams {
  std::string document;
  std::string parent;
  std::string page;
  bool operator==(const PageSubpageUndoParams&) const = default;
};
const record::Struct& describe(record::Tag<PageSubpageUndoParams>);

// `page.move`: a new place for a page among its siblings, under a page, or in another
// folder (with its sub pages).
struct PageMoveParams {
  std::string document;
  std::string page;
  std::optional<std::string> parent;          // the page to go under; its folder decides
  std::optional<std::string> before;          // the page to stand before
  std::optional<std::string> before_section;  // the folder to stand before
  std::optional<std::string> folder;          // the target folder; "/" or "" is the top
  bool operator==(const PageMoveParams&) const = default;
};
const record::Struct& describe(record::Tag<PageMoveParams>);

// `page.title`: a new title for a page.
struct PageTitleParams {
  std::string document;
  std::string page;
  std::string title;
  bool operator==(const PageTitleParams&) const = default;
};
const record::Struct& describe(record::Tag<PageTitleParams>);

// `page.rename_file`: a new name for a page's file in its folder, ".md" optional.
struct PageFileParams {
  std::string document;
  std::string page;
  std::string name;
  bool operator==(const PageFileParams&) const = default;
};
const record::Struct& describe(record::Tag<PageFileParams>);

// `page.favorite`: pin a page under the document's favourites, or take it out.
struct PageFavoriteParams {
  std::string document;
  std::string page;
  bool favorite = false;
  bool operator==(const PageFavoriteParams&) const = default;
};
const record::Struct& describe(record::Tag<PageFavoriteParams>);

// `favorites.order`: the document's favourites (pages, "folder/", "#c3") in a new
// order; the document by its id only.
struct FavoritesOrderParams {
  std::string document;
  std::vector<std::string> favorites;
  bool operator==(const FavoritesOrderParams&) const = default;
};
const record::Struct& describe(record::Tag<FavoritesOrderParams>);

// `section.move`: a folder's new place among the items of the folder holding it.
struct SectionMoveParams {
  std::string document;
  std::string section;                        // the folder's path in the book
  std::optional<std::string> before;          // the page to stand before
  std::optional<std::string> before_section;  // the folder to stand before, when `before` is absent
  bool operator==(const SectionMoveParams&) const = default;
};
const record::Struct& describe(record::Tag<SectionMoveParams>);

// `page.browse`: one folder of the file system, for "Link a file".
struct PageBrowseParams {
  std::string document;
  std::optional<std::string> dir;  // an absolute folder path; none: the book's repository
  bool operator==(const PageBrowseParams&) const = default;
};
const record::Struct& describe(record::Tag<PageBrowseParams>);

// The answer of most page methods (`PageChange`): the page and what went with it.
struct PageResult {
  std::string page;
  std::string title;
  std::uint64_t links = 0;
  std::uint64_t threads = 0;
  std::uint64_t sub_pages = 0;
  std::optional<std::string> undo;  // `page.undelete` takes it as `token`
  bool deleted = false;
  std::optional<std::string> link;
  std::optional<std::string> renamed;
  std::optional<std::string> filed;
  bool operator==(const PageResult&) const = default;
};
const record::Struct& describe(record::Tag<PageResult>);

// `page.facts`: what a step on the page would touch.
struct PageFacts {
  std::string page;
  std::string title;
  std::string path;  // relative to the book root, "/" between names
  std::uint64_t threads = 0;
  std::uint64_t sub_pages = 0;
  std::uint64_t links = 0;
  std::vector<std::string> linked_from;  // titles, in book order, each once
  bool operator==(const PageFacts&) const = default;
};
const record::Struct& describe(record::Tag<PageFacts>);

// One entry of a listed folder.
struct BrowseEntry {
  std::string name;             // for people: invalid UTF-8 replaced
  std::filesystem::path path;   // a path that is no UTF-8 fails the writer, never reaches the answer raw
  bool folder = false;
  bool in_book = false;
  bool linked = false;
  bool operator==(const BrowseEntry&) const = default;
};
const record::Struct& describe(record::Tag<BrowseEntry>);

// `page.browse`'s answer (`FolderListing`).
struct PageBrowseResult {
  std::filesystem::path dir;
  std::optional<std::filesystem::path> parent;
  std::vector<BrowseEntry> entries;
  bool operator==(const PageBrowseResult&) const = default;
};
const record::Struct& describe(record::Tag<PageBrowseResult>);

}  // namespace zenip::model

// Their codecs are made in model/pages/page_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageGetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageImageCopyParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TaskCheckParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PagePropertyParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageWriterParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageUnlinkParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageLinkParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageLinkResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageSaveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Renamed);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiagramSaveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BlockUpdateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiagramReworkParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageTargetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageUndoParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageCreateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageTemplateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageSubpageParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageSubpageUndoParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageMoveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageTitleParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageFileParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageFavoriteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FavoritesOrderParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SectionMoveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageBrowseParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageFacts);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BrowseEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageBrowseResult);
