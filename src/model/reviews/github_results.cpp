/*
 * Describes what the github methods hand back: a head, a posted question, a removal, a code
 * excerpt and a preview. The descriptions are static objects built on first use, and the codecs
 * made at the end belong to these same five records.
 */
#include "model/reviews/github_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<GithubHead>) {
  static const Struct s = structure("GithubHead", {
      field<&GithubHead::head>("head"),
  });
  return s;
}

const Struct& describe(Tag<GithubAsked>) {
  using A = GithubAsked;
  // No field in this file carries a default or omission marker, so a member that may be missing
  // needs one added on purpose.
  static const Struct s = structure("GithubAsked", {
      field<&A::comment>("comment"),
      field<&A::url>("url"),
      field<&A::snapshot>("snapshot"),
  });
  return s;
}

const Struct& describe(Tag<GithubRemoved>) {
  static const Struct s = structure("GithubRemoved", {
      field<&GithubRemoved::ok>("ok"),
  });
  return s;
}

const Struct& describe(Tag<GithubExcerpt>) {
  using E = GithubExcerpt;
  static const Struct s = structure("GithubExcerpt", {
      field<&E::url>("url"),
      field<&E::commit>("commit"),
      field<&E::path>("path"),
      field<&E::start>("start"),
      field<&E::end>("end"),
      field<&E::lines>("lines"),
  });
  return s;
}

const Struct& describe(Tag<GithubPreview>) {
  using P = GithubPreview;
  // The order here is the order of the description, and the strings are the keys readers look up;
  // renaming a member leaves them as they are.
  static const Struct s = structure("GithubPreview", {
      field<&P::markdown>("markdown"),
      field<&P::notes>("notes"),
      field<&P::suggestion>("suggestion"),
      field<&P::excerpts>("excerpts"),
      field<&P::replaced>("replaced"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::GithubHead);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubAsked);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubRemoved);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubExcerpt);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubPreview);
