// The answer records of the agent control methods, one table each.
#include "model/agents/control_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ProductOption>) {
  // The table is built on the first call and shared by all later ones; callers get a const
  // reference and must not expect a fresh copy.
  static const Struct s =
      structure("ProductOption", {field<&ProductOption::id>("id"), field<&ProductOption::label>("label")});
  return s;
}

// None of the five fields has an omit rule, so a product with no models, efforts or permissions to
// offer still carries those keys.
const Struct& describe(Tag<Product>) {
  static const Struct s = structure("Product", {
      field<&Product::id>("id"),
      field<&Product::label>("label"),
      field<&Product::models>("models"),
      field<&Product::efforts>("efforts"),
      field<&Product::permissions>("permissions"),
  });
  return s;
}

// `why` is left out when there is no reason to give, so a reader must treat the key as optional;
// `support` is there in every answer.
const Struct& describe(Tag<Capability>) {
  static const Struct s = structure("Capability", {
      field<&Capability::support>("support"),
      field<&Capability::why>("why", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AgentCapabilities>) {
  static const Struct s = structure("AgentCapabilities", {
      field<&AgentCapabilities::stop>("stop"),
      field<&AgentCapabilities::model>("model"),
      field<&AgentCapabilities::effort>("effort"),
      field<&AgentCapabilities::permission>("permission"),
  });
  return s;
}

// All three fields are dropped when absent, so the keys present tell what happened: an answer that
// sets only `stopped` is written with that one key, and one with nothing set is an empty object.
const Struct& describe(Tag<ControlResult>) {
  static const Struct s = structure("ControlResult", {
      field<&ControlResult::stopped>("stopped", omit_absent),
      field<&ControlResult::name>("name", omit_absent),
      field<&ControlResult::outcome>("outcome", omit_absent),
  });
  return s;
}

// `pending` is the only key that can be missing, which means no change is waiting.
const Struct& describe(Tag<ControlsResult>) {
  using R = ControlsResult;
  static const Struct s = structure("ControlsResult", {
      field<&R::name>("name"),
      field<&R::product>("product"),
      field<&R::transport>("transport"),
      field<&R::working>("working"),
      field<&R::settings>("settings"),
      field<&R::pending>("pending", omit_absent),
      field<&R::capabilities>("capabilities"),
      field<&R::models>("models"),
      field<&R::efforts>("efforts"),
      field<&R::permissions>("permissions"),
  });
  return s;
}

const Struct& describe(Tag<AgentStartResult>) {
  static const Struct s = structure("AgentStartResult", {field<&AgentStartResult::name>("name")});
  return s;
}

// `ready` is written beside `products` even when false, so an empty list can be told apart from a
// catalog not yet gathered.
const Struct& describe(Tag<ProductsResult>) {
  static const Struct s = structure("ProductsResult", {
      field<&ProductsResult::products>("products"),
      field<&ProductsResult::ready>("ready"),
  });
  return s;
}

}  // namespace zenip::model

// The codecs stand outside the namespace, hence the fully qualified names.
ZENIP_CODEC_MADE_HERE(zenip::model::ProductOption);
ZENIP_CODEC_MADE_HERE(zenip::model::Product);
ZENIP_CODEC_MADE_HERE(zenip::model::Capability);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentCapabilities);
ZENIP_CODEC_MADE_HERE(zenip::model::ControlResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ControlsResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentStartResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ProductsResult);
