/*
 * Maps the answers of the integration methods to their keys. The tables build on one another: both
 * list answers hold IntegrationEntry records, the detection report holds agents that in turn hold
 * a tool and its connected integrations, and a check answer holds one result for each step.
 * Optional fields are left out when they have no value, so a key that is present carries something
 * known.
 */
#include "model/settings/integration_results.hpp"

namespace zenip::model {

using namespace record;

// enabled and ready are both written, since ready alone does not tell that an integration is on:
// one that is off also counts as ready.
const Struct& describe(Tag<IntegrationEntry>) {
  using T = IntegrationEntry;
  static const Struct s = structure("IntegrationEntry", {
      field<&T::id>("id"),
      field<&T::enabled>("enabled"),
      field<&T::ready>("ready"),
      field<&T::sends>("sends", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<IntegrationList>) {
  static const Struct s = structure("IntegrationList", {
      field<&IntegrationList::integrations>("integrations"),
      field<&IntegrationList::pending>("pending"),
  });
  return s;
}

const Struct& describe(Tag<IntegrationsAnswer>) {
  static const Struct s = structure("IntegrationsAnswer", {field<&IntegrationsAnswer::integrations>("integrations")});
  return s;
}

// install is written even when the tool was found; only path and version depend on there being a
// value.
const Struct& describe(Tag<DetectedTool>) {
  using T = DetectedTool;
  static const Struct s = structure("DetectedTool", {
      field<&T::found>("found"),
      field<&T::path>("path", omit_absent),
      field<&T::version>("version", omit_absent),
      field<&T::install>("install"),
  });
  return s;
}

const Struct& describe(Tag<ConnectedIntegration>) {
  static const Struct s = structure("ConnectedIntegration", {
      field<&ConnectedIntegration::id>("id"),
      field<&ConnectedIntegration::on>("on"),
  });
  return s;
}

// Flattening tool puts found, path, version and install between name and signed_in in the same
// object, so DetectedTool must not gain a key called id, name or account. signed_in set to false
// is written, while an unknown state leaves the key out.
const Struct& describe(Tag<DetectedAgent>) {
  using T = DetectedAgent;
  static const Struct s = structure("DetectedAgent", {
      field<&T::id>("id"),
      field<&T::name>("name"),
      field<&T::tool>("tool", flatten),
      field<&T::signed_in>("signed_in", omit_absent),
      field<&T::account>("account", omit_absent),
      field<&T::connected>("connected"),
  });
  return s;
}

// herdr is a DetectedTool as well but is not flattened, so its keys stay in an object of their own
// under herdr.
const Struct& describe(Tag<SetupReport>) {
  using T = SetupReport;
  static const Struct s = structure("SetupReport", {
      field<&T::agents>("agents"),
      field<&T::herdr>("herdr"),
      field<&T::sandbox>("sandbox", omit_absent),
  });
  return s;
}

// step, status and out are written for every result. A passed step can thus be just those three
// keys, while a failed one can add fail.
const Struct& describe(Tag<CheckResult>) {
  using T = CheckResult;
  static const Struct s = structure("CheckResult", {
      field<&T::step>("step"),
      field<&T::status>("status"),
      field<&T::out>("out"),
      field<&T::fail>("fail", omit_absent),
      field<&T::note>("note", omit_absent),
      field<&T::value>("value", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<CheckAnswer>) {
  static const Struct s = structure("CheckAnswer", {
      field<&CheckAnswer::id>("id"),
      field<&CheckAnswer::results>("results"),
  });
  return s;
}

}  // namespace zenip::model

// Each record described above has its line here and a matching one in the header.
ZENIP_CODEC_MADE_HERE(zenip::model::IntegrationEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::IntegrationList);
ZENIP_CODEC_MADE_HERE(zenip::model::IntegrationsAnswer);
ZENIP_CODEC_MADE_HERE(zenip::model::DetectedTool);
ZENIP_CODEC_MADE_HERE(zenip::model::ConnectedIntegration);
ZENIP_CODEC_MADE_HERE(zenip::model::DetectedAgent);
ZENIP_CODEC_MADE_HERE(zenip::model::SetupReport);
ZENIP_CODEC_MADE_HERE(zenip::model::CheckResult);
ZENIP_CODEC_MADE_HERE(zenip::model::CheckAnswer);
