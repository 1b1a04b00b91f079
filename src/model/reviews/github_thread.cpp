/*
 * Maps a GitHub review thread and its comments to the keys they are written under. Each describe
 * builds its table once, on the first call, and returns a reference that stays valid afterwards.
 */
#include "model/reviews/github_thread.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<GithubComment>) {
  using C = GithubComment;
  // A comment with pending false and mine true carries the key mine and no pending.
  static const Struct s = structure("GithubComment", {
      field<&C::id>("id"),
      field<&C::url>("url"),
      field<&C::author>("author"),
      field<&C::body>("body"),
      field<&C::created_at>("created_at"),
      field<&C::pending>("pending", defaulted, omit_false),
      field<&C::mine>("mine", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<GithubThread>) {
  using T = GithubThread;
  // Only the three flags drop out when false. A thread on a whole file still writes its start, as
  // 0.
  static const Struct s = structure("GithubThread", {
      field<&T::id>("id"),
      field<&T::path>("path"),
      field<&T::side>("side"),
      field<&T::start>("start"),
      field<&T::end>("end"),
      field<&T::original_start>("original_start"),
      field<&T::original_end>("original_end"),
      field<&T::on_file>("on_file", defaulted, omit_false),
      field<&T::outdated>("outdated", defaulted, omit_false),
      field<&T::resolved>("resolved", defaulted, omit_false),
      field<&T::comments>("comments"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::GithubComment);
ZENIP_CODEC_MADE_HERE(zenip::model::GithubThread);
