/*
 * Describes the parameters of the three github methods and makes the codecs that the server and
 * the command line share.
 */
#include "model/reviews/github_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<GithubPullParams>) {
  using P = GithubPullParams;
  // The record name lacks the C++ type's prefix, here and in the two below. Only `max_age_ms` is
  // defaulted: left out, it is 0, which asks for a fresh fetch.
  static const Struct s = structure("PullParams", {
      field<&P::url>("url"),
      field<&P::max_age_ms>("max_age_ms", defaulted),
      field<&P::document>("document"),
  });
  return s;
}

const Struct& describe(Tag<GithubHeadParams>) {
  using P = GithubHeadParams;
  static const Struct s = structure("HeadParams", {
      field<&P::url>("url"),
      field<&P::branch>("branch"),
      field<&P::document>("document"),
  });
  return s;
}

const Struct& describe(Tag<GithubAskParams>) {
  using P = GithubAskParams;
  static const Struct s = structure("AskParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::block>("block"),
      field<&P::url>("url"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::GithubPullParams);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubHeadParams);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubAskParams);
