// The parameter records of the document methods, one table each.
#include "model/documents/document_params.hpp"

namespace zenip::model {

using namespace record;

// The order of the fields is part of the call, since an array is read by position: path comes
// first, then session, and moving a row would change what existing positional calls mean. The same
// holds for the other tables below.
const Struct& describe(Tag<DocumentOpenParams>) {
  using P = DocumentOpenParams;
  static const Struct s = structure("DocumentOpenParams", {
      field<&P::path>("path", path_string),
      field<&P::session>("session"),
      field<&P::title>("title"),
      field<&P::format>("format"),
      field<&P::kind>("kind"),
      field<&P::scaffold>("scaffold", defaulted),
  });
  return s;
}

const Struct& describe(Tag<DocumentListParams>) {
  using P = DocumentListParams;
  // As an array, ["s1",true] asks for session s1 with the closed documents included.
  static const Struct s = structure("DocumentListParams", {
      field<&P::session>("session"),
      field<&P::include_closed>("include_closed", defaulted),
  });
  return s;
}

const record::Struct& describe(record::Tag<DocumentGetParams>) {
  // Without known the key is not written at all, which keeps a plain request apart from one that
  // names an empty set of held entries.
  static const record::Struct s = record::structure("DocumentGetParams", {
      record::field<&DocumentGetParams::target>("target"),
      record::field<&DocumentGetParams::known>("known", record::omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ValidateParams>) {
  static const Struct s = structure("ValidateParams", {
      field<&ValidateParams::path>("path"),
      field<&ValidateParams::format>("format"),
  });
  return s;
}

const Struct& describe(Tag<UiShowParams>) {
  // Both flags start out true in the struct, so a caller that wants neither has to send false for
  // each.
  static const Struct s = structure("UiShowParams", {
      field<&UiShowParams::document>("document"),
      field<&UiShowParams::front>("front", defaulted),
      field<&UiShowParams::launch>("launch", defaulted),
  });
  return s;
}

const Struct& describe(Tag<FoldsParams>) {
  // By position: ["d1","intro",{"Details":true}] says that on page intro of d1 the block Details
  // is folded.
  static const Struct s = structure("FoldsParams", {
      field<&FoldsParams::target>("target"),
      field<&FoldsParams::page>("page"),
      field<&FoldsParams::folds>("folds"),
  });
  return s;
}

const Struct& describe(Tag<ReadingParams>) {
  static const Struct s = structure("ReadingParams", {
      field<&ReadingParams::target>("target"),
      field<&ReadingParams::reading>("reading"),
  });
  return s;
}

}  // namespace zenip::model

// Each line answers a MADE_ELSEWHERE line in the header; drop one here and no file makes that
// codec.
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentOpenParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentGetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ValidateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::UiShowParams);
