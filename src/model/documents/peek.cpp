/*
 * Gives the requests and answers for looking into folders, files, branches and links, and for
 * opening files in an editor, their JSON form. Most requests carry a root and a place beneath it,
 * and the file and branch answers repeat the root key beside what was found. Listings nest one
 * table in another: a folder listing holds folder entries, a branch list holds branches. Optional
 * values are marked omit_absent throughout, so a reader has to test for the key and not for null.
 */
#include "model/documents/peek.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PeekBrowseParams>) {
  using P = PeekBrowseParams;
  // root and dir are written in every request, while at appears only when it is set.
  static const Struct s = structure("PeekBrowseParams", {
      field<&P::root>("root"),
      field<&P::dir>("dir"),
      field<&P::at>("at", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PeekFileParams>) {
  using P = PeekFileParams;
  static const Struct s = structure("PeekFileParams", {
      field<&P::root>("root"),
      field<&P::path>("path"),
      field<&P::at>("at", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PeekBranchesParams>) {
  static const Struct s = structure("PeekBranchesParams", {field<&PeekBranchesParams::root>("root")});
  return s;
}

const Struct& describe(Tag<PeekSwitchParams>) {
  using P = PeekSwitchParams;
  // Here path may be missing but branch may not, so a switch can be asked for with the root and
  // the branch alone.
  static const Struct s = structure("PeekSwitchParams", {
      field<&P::root>("root"),
      field<&P::path>("path", omit_absent),
      field<&P::branch>("branch"),
  });
  return s;
}

const Struct& describe(Tag<PeekLinkParams>) {
  using P = PeekLinkParams;
  // open is defaulted but has no omit option: a request may leave it out, yet one written from
  // this record carries it even at its default.
  static const Struct s = structure("PeekLinkParams", {
      field<&P::document>("document"),
      field<&P::link>("link"),
      field<&P::open>("open", defaulted),
  });
  return s;
}

const Struct& describe(Tag<FolderEntry>) {
  static const Struct s = structure("FolderEntry", {
      field<&FolderEntry::name>("name"),
      field<&FolderEntry::folder>("folder"),
  });
  return s;
}

const Struct& describe(Tag<FolderListing>) {
  // more is left out at zero and defaulted when read, so a listing without the key reads back as
  // zero. An empty folder still writes its entries, as an empty array.
  static const Struct s = structure("FolderListing", {
      field<&FolderListing::dir>("dir"),
      field<&FolderListing::entries>("entries"),
      field<&FolderListing::more>("more", defaulted, omit_zero),
  });
  return s;
}

const Struct& describe(Tag<FilePeek>) {
  using F = FilePeek;
  // text and withheld each drop out by absence and not by emptiness, so an empty file's text, when
  // set, is written as "" and stays distinct from no text. kind, size and folders are there in
  // either case.
  static const Struct s = structure("FilePeek", {
      field<&F::root>("root"),
      field<&F::kind>("kind"),
      field<&F::path>("path"),
      field<&F::size>("size"),
      field<&F::text>("text", omit_absent),
      field<&F::withheld>("withheld", omit_absent),
      field<&F::folders>("folders"),
      field<&F::at>("at", omit_absent),
      field<&F::branch>("branch", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PeekBranch>) {
  using B = PeekBranch;
  // A missing worktree key is the sign that the branch has none; name, commit and date are written
  // for every branch.
  static const Struct s = structure("BranchInfo", {
      field<&B::name>("name"),
      field<&B::commit>("commit"),
      field<&B::date>("date"),
      field<&B::worktree>("worktree", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<BranchList>) {
  // current can be absent while branches is still written, so a reader must not count on finding a
  // current branch in the list.
  static const Struct s = structure("BranchList", {
      field<&BranchList::root>("root"),
      field<&BranchList::current>("current", omit_absent),
      field<&BranchList::branches>("branches"),
  });
  return s;
}

const Struct& describe(Tag<LinkPeek>) {
  // repo and path are written even when file is absent, so the answer still says where the link
  // leads.
  static const Struct s = structure("LinkPeek", {
      field<&LinkPeek::repo>("repo"),
      field<&LinkPeek::branch>("branch", omit_absent),
      field<&LinkPeek::path>("path"),
      field<&LinkPeek::file>("file", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<EditorInfoParams>) {
  static const Struct s = structure("EditorInfoParams", {field<&EditorInfoParams::kind>("kind")});
  return s;
}

const Struct& describe(Tag<EditorOpenParams>) {
  using P = EditorOpenParams;
  // Without a line the request names just the file, by root and path.
  static const Struct s = structure("EditorOpenParams", {
      field<&P::root>("root"),
      field<&P::path>("path"),
      field<&P::line>("line", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<EditorEntry>) {
  using E = EditorEntry;
  // Only name is certain to be there; a reader must cope with an entry that has none of the other
  // four keys.
  static const Struct s = structure("EditorEntry", {
      field<&E::name>("name"),
      field<&E::bundle>("bundle", omit_absent),
      field<&E::app>("app", omit_absent),
      field<&E::instead_of>("instead_of", omit_absent),
      field<&E::icon>("icon", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

// These stand after the tables and outside the namespace, hence the full names. A record added
// above with a MADE_ELSEWHERE declaration needs its line here as well.
ZENIP_CODEC_MADE_HERE(zenip::model::PeekBrowseParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekFileParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekBranchesParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekSwitchParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekLinkParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::FolderListing);
ZENIP_CODEC_MADE_HERE(zenip::model::FilePeek);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekBranch);
ZENIP_CODEC_MADE_HERE(zenip::model::BranchList);
ZENIP_CODEC_MADE_HERE(zenip::model::LinkPeek);
ZENIP_CODEC_MADE_HERE(zenip::model::EditorInfoParams);
ZENIP_CODEC_MADE_HERE(zenip::model::EditorOpenParams);
ZENIP_CODEC_MADE_HERE(zenip::model::EditorEntry);
