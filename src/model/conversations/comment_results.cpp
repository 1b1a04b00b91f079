// The answer records of the conversation methods that say more than the thread.
#include "model/conversations/comment_results.hpp"

namespace zenip::model {

using namespace record;

// Built on the first call and kept for the rest of the program's run, so callers may hold on to
// the returned reference.
const Struct& describe(Tag<BrokenLink>) {
  static const Struct s =
      structure("BrokenLink", {field<&BrokenLink::link>("link"), field<&BrokenLink::problem>("problem")});
  return s;
}

const Struct& describe(Tag<CommentMessageResult>) {
  using R = CommentMessageResult;
  // The thread's own keys are flattened to stand beside the two lists, so a new key here must not
  // repeat one of CommentResult's. With one broken link and no question problems, broken_links
  // follows the thread's keys and questions_warnings is left out.
  static const Struct s = structure("CommentMessageResult", {
      field<&R::thread>("thread", flatten),
      field<&R::questions_warnings>("questions_warnings", omit_empty),
      field<&R::broken_links>("broken_links", omit_empty),
  });
  return s;
}

const Struct& describe(Tag<CommentSeenResult>) {
  static const Struct s = structure("CommentSeenResult", {field<&CommentSeenResult::seen>("seen")});
  return s;
}

const Struct& describe(Tag<BlockSourceResult>) {
  static const Struct s = structure("BlockSourceResult", {field<&BlockSourceResult::source>("source")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::BrokenLink);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentMessageResult);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentSeenResult);
ZENIP_CODEC_MADE_HERE(zenip::model::BlockSourceResult);
