// The parameter records of the setting methods, one table each.
#include "model/settings/settings_params.hpp"

namespace zenip::model {

using namespace record;

// The table is a function-local static: it is built on the first call, once even when threads race
// to it, and the returned reference stays valid for the life of the program. The other describe
// functions here work the same way, chosen by the type of their Tag argument.
const Struct& describe(Tag<SetParams>) {
  using P = SetParams;
  static const Struct s = structure("SetParams", {
      field<&P::key>("key"),
      field<&P::value>("value", omit_absent),  // null: left out, which reads back as null
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<GetParams>) {
  static const Struct s = structure("GetParams", {field<&GetParams::key>("key")});
  return s;
}

const Struct& describe(Tag<EnableParams>) {
  using P = EnableParams;
  // Field order matters as much as the keys, because these records can also be read by position:
  // id, features, inputs and caller are places 0 to 3 of the array. Inserting a field before the
  // end would shift the meaning of arrays already being sent.
  static const Struct s = structure("EnableParams", {
      field<&P::id>("id"),
      field<&P::features>("features", defaulted),
      field<&P::inputs>("inputs", defaulted),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<DisableParams>) {
  static const Struct s = structure("DisableParams", {field<&DisableParams::id>("id")});
  return s;
}

const Struct& describe(Tag<TrustParams>) {
  static const Struct s = structure("TrustParams", {field<&TrustParams::folder>("folder")});
  return s;
}

const Struct& describe(Tag<TrustedFolder>) {
  static const Struct s = structure("TrustedFolder", {field<&TrustedFolder::trusted>("trusted")});
  return s;
}

const Struct& describe(Tag<PluginListParams>) {
  // The first argument is the name shown in errors, here not the C++ type's name.
  static const Struct s = structure("ListParams", {field<&PluginListParams::document>("document", array_required)});
  return s;
}

const Struct& describe(Tag<PluginPreviewParams>) {
  static const Struct s = structure("PreviewParams", {
                                                         field<&PluginPreviewParams::document>("document"),
                                                         field<&PluginPreviewParams::fence>("fence"),
                                                     });
  return s;
}

const Struct& describe(Tag<IntegrationCheckParams>) {
  // This name is only a label: GitCheckParams below uses the same one, and the Tag type alone
  // decides which table is returned.
  static const Struct s = structure("CheckParams", {
      field<&IntegrationCheckParams::id>("id"),
      field<&IntegrationCheckParams::step>("step"),
      field<&IntegrationCheckParams::inputs>("inputs"),
  });
  return s;
}

const Struct& describe(Tag<GitCheckParams>) {
  static const Struct s = structure("CheckParams", {field<&GitCheckParams::path>("path")});
  return s;
}

}  // namespace zenip::model

// The header marks these types with ZENIP_CODEC_MADE_ELSEWHERE, so whoever includes it relies on
// the matching line here; dropping a line takes the codec away from all of them.
ZENIP_CODEC_MADE_HERE(zenip::model::SetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::GetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::EnableParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DisableParams);
ZENIP_CODEC_MADE_HERE(zenip::model::TrustParams);
ZENIP_CODEC_MADE_HERE(zenip::model::TrustedFolder);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginPreviewParams);
ZENIP_CODEC_MADE_HERE(zenip::model::GitCheckParams);
