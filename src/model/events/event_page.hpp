#pragma once
// Event payloads about the pages, folders and diagrams of a book, and the edit
// conflicts met when the human and an agent changed the same lines. Page ids are a
// page's path in its book without the extension ("notes/plan"); folder ids the same
// for folders ("notes/q4"). Each is a variant of EventPayload (model/events/event.hpp).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "merge/merge.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::model {

// "page_edited": the server wrote a page the human changed.
struct PageEdited {
  std::string page;
  std::filesystem::path path;
  bool operator==(const PageEdited&) const = default;
};
const record::Struct& describe(record::Tag<PageEdited>);

// "page_created": a page joined the book.
struct PageCreated {
  std::string page;
  std::filesystem::path path;
  std::string title;
  bool operator==(const PageCreated&) const = default;
};
const record::Struct& describe(record::Tag<PageCreated>);

// "page_renamed": a new title, file name or place.
struct PageRenamed {
  std::string page;  // the id now
  std::filesystem::path path;
  std::string from;  // the title before
  std::string to;    // the title after; equal to `from` when only the file moved
  std::optional<std::string> previous;  // the id before, when the file got a new name or place
  std::optional<std::string> because;   // "moved to <folder>", or the property value that filed it
  bool operator==(const PageRenamed&) const = default;
};
const record::Struct& describe(record::Tag<PageRenamed>);

// "page_archived": a page and its sub pages went into the archive.
struct PageArchived {
  std::string page;
  std::filesystem::path path;  // where it is now
  std::vector<std::string> sub_pages;
  bool operator==(const PageArchived&) const = default;
};
const record::Struct& describe(record::Tag<PageArchived>);

// "folder_archived": a folder and its pages went into the archive.
struct FolderArchived {
  std::string folder;
  std::filesystem::path path;
  std::vector<std::string> pages;
  bool operator==(const FolderArchived&) const = default;
};
const record::Struct& describe(record::Tag<FolderArchived>);

// "folder_created".
struct FolderCreated {
  std::string folder;
  std::filesystem::path path;
  std::string title;
  bool operator==(const FolderCreated&) const = default;
};
const record::Struct& describe(record::Tag<FolderCreated>);

// "folder_moved": each page in it also comes as its own "page_renamed".
struct FolderMoved {
  std::string from;
  std::string to;
  std::filesystem::path path;
  bool operator==(const FolderMoved&) const = default;
};
const record::Struct& describe(record::Tag<FolderMoved>);

// "diagram_edited": the server wrote a diagram or picture the human edited.
struct DiagramEdited {
  std::optional<std::string> page;     // when it stands in a page
  std::optional<std::string> diagram;  // when it is a file of its own
  std::filesystem::path path;
  bool operator==(const DiagramEdited&) const = default;
};
const record::Struct& describe(record::Tag<DiagramEdited>);

// "edit_conflict": the human and an agent changed the same lines of a file.
struct EditConflict {
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::filesystem::path path;
  std::vector<merge::Conflict> conflicts;  // `ours` the human's lines, `theirs` the other side's
  bool restored = false;    // the server wrote the human's edits back, merged with the agent's
  bool agent_kept = false;  // the agent's text of conflicting lines stays in the file
  // Why the server did not put its own earlier writes back into the file (the file came
  // from a checkout or another branch); `conflicts` then lists those writes' lines as
  // `ours` beside the file's as `theirs`.
  std::optional<std::string> not_merged_back = std::nullopt;
  bool operator==(const EditConflict&) const = default;
};
const record::Struct& describe(record::Tag<EditConflict>);

// How the file watcher's writing back of the human's merged edits went.
enum class WriteBack { not_needed, written, failed };

// The "edit_conflict" the file watcher tells for one document after an agent wrote a
// file from a version older than the human's edits and the human's latest text
// (`human_text`) was merged into the agent's (`disk_text`), the agent's lines kept
// where both changed the same ones. None when nothing was written back and no lines
// conflicted. When the writing back failed, the file holds the agent's text alone:
// the event then carries the human's whole text against it, so that none of the
// human's edits is lost from sight.
std::optional<EditConflict> watcher_conflict(std::optional<std::string> page, std::optional<std::string> diagram,
                                             std::filesystem::path path, std::string_view human_text,
                                             std::string_view disk_text, const merge::MergeResult& merged,
                                             WriteBack write_back);

}  // namespace zenip::model

// Their codecs are made in model/events/event_page.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageEdited);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageCreated);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageRenamed);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageArchived);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderArchived);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderCreated);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderMoved);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiagramEdited);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EditConflict);
