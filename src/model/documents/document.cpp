/*
 * Gives the records around a document their JSON form and keeps a document's page keys right when
 * a page is renamed. Each describe builds a static table on its first call and returns a reference
 * to it, valid until the program ends. The tables nest: the list entry and the view flatten the
 * document's table into their own, and the view's comments go through the union of stub and
 * thread.
 */
#include "model/documents/document.hpp"

#include <algorithm>

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Document>) {
  using D = Document;
  // Kept in the store under these keys, so a renamed key no longer matches records already
  // written. Without favorites or folds their keys are left out, and defaulted lets such a record
  // read back with both empty.
  static const Struct s = structure("Document", {
      field<&D::id>("id"),
      field<&D::path>("path"),
      field<&D::title>("title"),
      field<&D::format>("format"),
      field<&D::kind>("kind", omit_absent),
      field<&D::session_id>("session_id", omit_absent),
      field<&D::created_at>("created_at"),
      field<&D::updated_at>("updated_at"),
      field<&D::revision>("revision", defaulted),
      field<&D::closed>("closed", defaulted),
      field<&D::reading>("reading", omit_absent),
      field<&D::favorites>("favorites", defaulted, omit_empty),
      field<&D::folds>("folds", defaulted, omit_empty),
  });
  return s;
}

// `from` must not view one of the document's own favorites: the first step overwrites those, and
// `from` is read again for the reading and the folds.
void rename_page(Document& document, std::string_view from, std::string_view to) {
  // Only a favorite equal to the whole of `from` changes: renaming "a" to "b" turns
  // ["a","a/","#c1"] into ["b","a/","#c1"].
  std::replace(document.favorites.begin(), document.favorites.end(), std::string(from), std::string(to));
  if (document.reading) rename_page(*document.reading, from, to);
  // The folds go with the page, or the human would find every section open again.
  auto folded = document.folds.extract(std::string(from));
  // An empty node means the page had no folds; folds already under the new key then stay as they
  // are.
  if (!folded.empty()) {
    folded.key() = std::string(to);
    // Inserting the node itself would keep an entry already under `to`; insert_or_assign replaces
    // it with the moved folds.
    document.folds.insert_or_assign(folded.key(), std::move(folded.mapped()));
  }
}

const Struct& describe(Tag<DocumentListEntry>) {
  using E = DocumentListEntry;
  // Flattening puts the document's keys beside unread_comments in one object, so a key added here
  // must not repeat one of the document's.
  static const Struct s = structure("DocumentListEntry", {
      field<&E::document>("document", flatten),
      field<&E::unread_comments>("unread_comments"),
  });
  return s;
}

const Struct& describe(Tag<ListedComment>) {
  static const Struct s = structure("ListedComment", {
      field<&ListedComment::entry>("entry", flatten),
      field<&ListedComment::v>("v", omit_absent),
  });
  return s;
}

const Union& describe(Tag<CommentEntry>) {
  // No key names the alternative, so the shape decides: an object with only id, v and same fits
  // the stub, and one key more makes the stub refuse it.
  static const Union u = untagged<CommentEntry>("CommentEntry");
  return u;
}

const Struct& describe(Tag<DocumentView>) {
  using V = DocumentView;
  // An empty links map is left out, while an empty statuses map is written and only an absent one
  // drops its key.
  static const Struct s = structure("DocumentView", {
      field<&V::document>("document", flatten),
      field<&V::source>("source"),
      field<&V::exists>("exists"),
      field<&V::outline>("outline"),
      field<&V::render>("render"),
      field<&V::book>("book", omit_absent),
      field<&V::comments>("comments"),
      field<&V::handed_back_at>("handed_back_at", omit_absent),
      field<&V::statuses>("statuses", omit_absent),
      field<&V::links>("links", defaulted, omit_empty),
      field<&V::url>("url"),
      field<&V::cursor>("cursor"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsDraft>) {
  using Q = QuestionsDraft;
  static const Struct s = structure("QuestionsDraft", {
      field<&Q::document>("document"),
      field<&Q::page>("page"),
      field<&Q::id>("id"),
      field<&Q::answers>("answers"),
      field<&Q::updated_at>("updated_at"),
  });
  return s;
}

const Struct& describe(Tag<QuestionsSeen>) {
  using Q = QuestionsSeen;
  // A record without gone is that of a block not yet found missing.
  static const Struct s = structure("QuestionsSeen", {
      field<&Q::document>("document"),
      field<&Q::block>("block"),
      field<&Q::since>("since"),
      field<&Q::gone>("gone", omit_absent),
  });
  return s;
}

ZENIP_RECORD_MEMBERS_MADE_HERE(Document);
// Compares member by member, so two copies that differ only in revision or updated_at are unequal.
bool Document::operator==(const Document&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Document);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentListEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::ListedComment);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentView);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsDraft);
ZENIP_CODEC_MADE_HERE(zenip::model::QuestionsSeen);
