/*
 * Describes the answers to saves, page edits and stored pictures. Their tables name only the
 * fields; the nested property, task count and checklist records come from the page model's
 * headers, while PictureWarning is described here for SavedPicture to hold.
 */
#include "model/documents/saving_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<SaveResult>) {
  // `conflicts` has no omit flag, so a merge without clashes still says 0.
  static const Struct s = structure("SaveResult", {
      field<&SaveResult::source>("source"),
      field<&SaveResult::hash>("hash"),
      field<&SaveResult::conflicts>("conflicts"),
  });
  return s;
}

const Struct& describe(Tag<PageEditResult>) {
  using P = PageEditResult;
  // Of the six fields only `progress` may be missing, which tells a page without tasks from one
  // with none done.
  static const Struct s = structure("PageEditResult", {
      field<&P::page>("page"),
      field<&P::properties>("properties"),
      field<&P::progress>("progress", omit_absent),
      field<&P::checklists>("checklists"),
      field<&P::source>("source"),
      field<&P::hash>("hash"),
  });
  return s;
}

const Struct& describe(Tag<PictureWarning>) {
  static const Struct s = structure("PictureWarning", {
      field<&PictureWarning::message>("message"),
      field<&PictureWarning::pattern>("pattern"),
  });
  return s;
}

const Struct& describe(Tag<SavedPicture>) {
  // Without a warning the object has just `src`, `path` and `size`.
  static const Struct s = structure("SavedPicture", {
      field<&SavedPicture::src>("src"),
      field<&SavedPicture::path>("path"),
      field<&SavedPicture::size>("size"),
      field<&SavedPicture::warning>("warning", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::SaveResult);
ZENIP_CODEC_MADE_HERE(zenip::model::PageEditResult);
ZENIP_CODEC_MADE_HERE(zenip::model::PictureWarning);
ZENIP_CODEC_MADE_HERE(zenip::model::SavedPicture);
