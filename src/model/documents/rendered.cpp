/*
 * Describes the printed result of a render: the diagram's facts, with the picture's own size as a
 * nested record.
 */
#include "model/documents/rendered.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PictureSize>) {
  static const Struct s = structure("PictureSize", {
      field<&PictureSize::width>("width"),
      field<&PictureSize::height>("height"),
  });
  return s;
}

const Struct& describe(Tag<RenderedDiagram>) {
  using R = RenderedDiagram;
  // `width` and `height` are the diagram's, `image` the picture's: 100 by 50 drawn as a PNG at
  // scale 2 gives an image of 200 by 100.
  static const Struct s = structure("RenderedDiagram", {
      field<&R::path>("path"),
      field<&R::kind>("kind", omit_absent),
      field<&R::output>("output"),
      field<&R::format>("format"),
      field<&R::theme>("theme"),
      field<&R::width>("width"),
      field<&R::height>("height"),
      field<&R::image>("image", omit_absent),
      field<&R::scale>("scale"),
      field<&R::browser>("browser"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PictureSize);
ZENIP_CODEC_MADE_HERE(zenip::model::RenderedDiagram);
