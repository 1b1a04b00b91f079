/*
 * Describes the requests and answers of the folder methods as tables of keys and members, from
 * which the codecs at the end are made. Requests carry the document beside the folder they act on,
 * except undo, which needs its token alone. FolderFacts nests FolderEntryChange in its list, and
 * the token in a FolderResult is what FolderUndoParams later brings back.
 */
#include "model/pages/folder_params.hpp"

namespace zenip::model {

using namespace record;

// The parent is optional in the struct, and without one the folder goes to the top of the book.
const Struct& describe(Tag<FolderCreateParams>) {
  using P = FolderCreateParams;
  static const Struct s = structure("FolderCreateParams", {
      field<&P::document>("document"),
      field<&P::parent>("parent"),
      field<&P::title>("title"),
  });
  return s;
}

const Struct& describe(Tag<FolderTitleParams>) {
  using P = FolderTitleParams;
  static const Struct s = structure("FolderTitleParams", {
      field<&P::document>("document"),
      field<&P::folder>("folder"),
      field<&P::title>("title"),
  });
  return s;
}

const Struct& describe(Tag<FolderTargetParams>) {
  using P = FolderTargetParams;
  static const Struct s = structure("FolderTargetParams", {
      field<&P::document>("document"),
      field<&P::folder>("folder"),
  });
  return s;
}

// The three places are optional and independent as far as this table goes: nothing here refuses a
// request with both "before" and "before_section", so such a rule has to be kept by the code that
// handles the move.
const Struct& describe(Tag<FolderMoveParams>) {
  using P = FolderMoveParams;
  static const Struct s = structure("FolderMoveParams", {
      field<&P::document>("document"),
      field<&P::folder>("folder"),
      field<&P::into>("into"),
      field<&P::before>("before"),
      field<&P::before_section>("before_section"),
  });
  return s;
}

const Struct& describe(Tag<FolderNameParams>) {
  using P = FolderNameParams;
  static const Struct s = structure("FolderNameParams", {
      field<&P::document>("document"),
      field<&P::folder>("folder"),
      field<&P::name>("name"),
  });
  return s;
}

const Struct& describe(Tag<FolderFavoriteParams>) {
  using P = FolderFavoriteParams;
  static const Struct s = structure("FolderFavoriteParams", {
      field<&P::document>("document"),
      field<&P::folder>("folder"),
      field<&P::favorite>("favorite"),
  });
  return s;
}

const Struct& describe(Tag<FolderEntryChange>) {
  using P = FolderEntryChange;
  static const Struct s = structure("FolderEntryChange", {
      field<&P::key>("key"),
      field<&P::from>("from"),
      field<&P::to>("to"),
  });
  return s;
}

// No field has a marker, so a folder that nothing refers to still answers with its zero counts, an
// empty "entries" list and "titled" as false.
const Struct& describe(Tag<FolderFacts>) {
  using P = FolderFacts;
  static const Struct s = structure("FolderFacts", {
      field<&P::folder>("folder"),
      field<&P::title>("title"),
      field<&P::pages>("pages"),
      field<&P::links>("links"),
      field<&P::threads>("threads"),
      field<&P::entries>("entries"),
      field<&P::titled>("titled"),
  });
  return s;
}

const Struct& describe(Tag<FolderUndoParams>) {
  static const Struct s = structure("FolderUndoParams", {field<&FolderUndoParams::token>("token")});
  return s;
}

// Only "undo" can be left out. A step that moved 3 pages and touched no links or threads answers
// "pages" 3, "links" 0 and "threads" 0, and has the "undo" key only if a token was set.
const Struct& describe(Tag<FolderResult>) {
  using R = FolderResult;
  static const Struct s = structure("FolderResult", {
      field<&R::folder>("folder"),
      field<&R::title>("title"),
      field<&R::pages>("pages"),
      field<&R::links>("links"),
      field<&R::threads>("threads"),
      field<&R::undo>("undo", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

// A record added above needs its line here and the matching ZENIP_CODEC_MADE_ELSEWHERE line in the
// header.
ZENIP_CODEC_MADE_HERE(zenip::model::FolderCreateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderTitleParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderTargetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderMoveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderNameParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderFavoriteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderEntryChange);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderFacts);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderUndoParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderResult);
