/*
 * Maps the answers about embeds and live message blocks to JSON, with a rendered message as an
 * object around its list of pieces.
 */
#include "model/documents/live_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<EmbedTarget>) {
  static const Struct s = structure("EmbedTarget", {field<&EmbedTarget::src>("src")});
  return s;
}

const Struct& describe(Tag<LiveMessageBlock>) {
  using B = LiveMessageBlock;
  // The index counts the fenced blocks that are not live too: if only the second of three is live,
  // its index is 1.
  static const Struct s = structure("LiveMessageBlock", {
      field<&B::index>("index"),
      field<&B::lang>("lang"),
      field<&B::source>("source"),
      field<&B::plugin>("plugin"),
  });
  return s;
}

const Struct& describe(Tag<MessagePiece>) {
  using P = MessagePiece;
  // The keys present tell the two forms of a piece apart. Index 0 is a value, not an absence, so
  // the first fenced block still writes "fence":0.
  static const Struct s = structure("MessagePiece", {
      field<&P::fence>("fence", omit_absent),
      field<&P::lang>("lang", omit_absent),
      field<&P::source>("source", omit_absent),
      field<&P::html>("html", omit_absent),
      field<&P::code_lines>("code_lines", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<RenderedMessage>) {
  static const Struct s = structure("RenderedMessage", {field<&RenderedMessage::blocks>("blocks")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::EmbedTarget);
ZENIP_CODEC_MADE_HERE(zenip::model::LiveMessageBlock);
ZENIP_CODEC_MADE_HERE(zenip::model::MessagePiece);
ZENIP_CODEC_MADE_HERE(zenip::model::RenderedMessage);
