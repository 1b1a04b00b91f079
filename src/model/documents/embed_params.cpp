/*
 * Names the keys by which the embed and message block requests are read and written, one static
 * table for each request.
 */
#include "model/documents/embed_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<EmbedTargetParams>) {
  using P = EmbedTargetParams;
  // `from` and `page` are both plain strings naming pages, so the compiler does not notice them
  // swapped: the first holds the embed, the second is embedded from.
  static const Struct s = structure("EmbedTargetParams", {
      field<&P::document>("document"),
      field<&P::from>("from"),
      field<&P::page>("page"),
      field<&P::block>("block"),
  });
  return s;
}

const Struct& describe(Tag<EmbedFillParams>) {
  using P = EmbedFillParams;
  static const Struct s = structure("EmbedFillParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::source>("source"),
  });
  return s;
}

const Struct& describe(Tag<MessageBlocksParams>) {
  using P = MessageBlocksParams;
  // For the first message of thread c1 both values are c1.
  static const Struct s = structure("MessageBlocksParams", {
      field<&P::comment>("comment"),
      field<&P::message>("message"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::EmbedTargetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::EmbedFillParams);
ZENIP_CODEC_MADE_HERE(zenip::model::MessageBlocksParams);
