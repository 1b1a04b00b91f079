/*
 * Describes the keys of the page, folder, diagram and conflict events, and decides whether a file
 * watcher's merge deserves an event at all. Each `describe` builds its table once, in a
 * function-local static, and hands out a reference to it. `watcher_conflict` fills an EditConflict
 * whose keys the last of these tables names, so a field added to that struct needs a row there
 * too.
 */
#include "model/events/event_page.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PageEdited>) {
  static const Struct s = variant_structure("EventPayload::PageEdited", {
      field<&PageEdited::page>("page"),
      field<&PageEdited::path>("path"),
  });
  return s;
}

const Struct& describe(Tag<PageCreated>) {
  static const Struct s = variant_structure("EventPayload::PageCreated", {
      field<&PageCreated::page>("page"),
      field<&PageCreated::path>("path"),
      field<&PageCreated::title>("title"),
  });
  return s;
}

const Struct& describe(Tag<PageRenamed>) {
  using P = PageRenamed;
  // `previous` and `because` are left out when unset; `from` and `to` are plain strings and stay,
  // even when a move left the title alone and both hold the same text.
  static const Struct s = variant_structure("EventPayload::PageRenamed", {
      field<&P::page>("page"),
      field<&P::path>("path"),
      field<&P::from>("from"),
      field<&P::to>("to"),
      field<&P::previous>("previous", omit_absent),
      field<&P::because>("because", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PageArchived>) {
  static const Struct s = variant_structure("EventPayload::PageArchived", {
      field<&PageArchived::page>("page"),
      field<&PageArchived::path>("path"),
      field<&PageArchived::sub_pages>("sub_pages", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<FolderArchived>) {
  static const Struct s = variant_structure("EventPayload::FolderArchived", {
      field<&FolderArchived::folder>("folder"),
      field<&FolderArchived::path>("path"),
      field<&FolderArchived::pages>("pages", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<FolderCreated>) {
  static const Struct s = variant_structure("EventPayload::FolderCreated", {
      field<&FolderCreated::folder>("folder"),
      field<&FolderCreated::path>("path"),
      field<&FolderCreated::title>("title"),
  });
  return s;
}

const Struct& describe(Tag<FolderMoved>) {
  static const Struct s = variant_structure("EventPayload::FolderMoved", {
      field<&FolderMoved::from>("from"),
      field<&FolderMoved::to>("to"),
      field<&FolderMoved::path>("path"),
  });
  return s;
}

const Struct& describe(Tag<DiagramEdited>) {
  static const Struct s = variant_structure("EventPayload::DiagramEdited", {
      field<&DiagramEdited::page>("page", omit_absent),
      field<&DiagramEdited::diagram>("diagram", omit_absent),
      field<&DiagramEdited::path>("path"),
  });
  return s;
}

const Struct& describe(Tag<EditConflict>) {
  using E = EditConflict;
  // A false `restored` is still written, while a false `agent_kept` leaves its key out.
  static const Struct s = variant_structure("EventPayload::EditConflict", {
      field<&E::page>("page", omit_absent),
      field<&E::diagram>("diagram", omit_absent),
      field<&E::path>("path"),
      field<&E::conflicts>("conflicts"),
      field<&E::restored>("restored", defaulted),
      field<&E::agent_kept>("agent_kept", defaulted, omit_false),
      field<&E::not_merged_back>("not_merged_back", omit_absent),
  });
  return s;
}

// The three outcomes of the writing back differ in what they need: failed never looks at `merged`,
// written always yields an event, and not_needed yields one only for conflicts. `page` and
// `diagram` are passed on as given, with no check that one of them is set.
std::optional<EditConflict> watcher_conflict(std::optional<std::string> page, std::optional<std::string> diagram,
                                             std::filesystem::path path, std::string_view human_text,
                                             std::string_view disk_text, const merge::MergeResult& merged,
                                             WriteBack write_back) {
  EditConflict event;
  event.page = std::move(page);
  event.diagram = std::move(diagram);
  event.path = std::move(path);
  switch (write_back) {
    // One pair holds both texts whole, copied into strings because the views need not outlive the
    // call. The early return skips the merged conflicts, which belong to a text the file does not
    // hold.
    case WriteBack::failed:
      // The merge never reached the file: the human's edits live only here now.
      event.conflicts.push_back({std::string(human_text), std::string(disk_text)});
      event.agent_kept = true;
      return event;
    case WriteBack::written:
      event.restored = true;
      break;
    case WriteBack::not_needed:
      // With 0 conflicts and nothing written there is nothing to tell; with 2 the event goes on
      // below, `restored` still false.
      if (merged.conflicts.empty()) return std::nullopt;
      break;
  }
  event.conflicts = merged.conflicts;
  // Written with 0 conflicts gives `restored` true, `agent_kept` false and an empty list; written
  // with 2 gives both flags true and 2 pairs.
  event.agent_kept = !merged.conflicts.empty();
  return event;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PageEdited);
ZENIP_CODEC_MADE_HERE(zenip::model::PageCreated);
ZENIP_CODEC_MADE_HERE(zenip::model::PageRenamed);
ZENIP_CODEC_MADE_HERE(zenip::model::PageArchived);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderArchived);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderCreated);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderMoved);
ZENIP_CODEC_MADE_HERE(zenip::model::DiagramEdited);
ZENIP_CODEC_MADE_HERE(zenip::model::EditConflict);
