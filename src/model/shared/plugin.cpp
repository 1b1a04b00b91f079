/*
 * Describes plugins, the lists they appear in and the result of drawing a block. PluginInfo holds
 * BlockSpec entries, PluginListEntry adds an origin to it, and the two list records gather those
 * entries with their problems. Problems and drawing findings reuse Diagnostic from the diagram
 * records, so they take its written form too.
 */
#include "model/shared/plugin.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<BlockSpec>) {
  using B = BlockSpec;
  // Refusing unknown keys makes a misspelt manifest key, say `sumary`, an error instead of a
  // silently missing summary. Only `fence` is required.
  static const Struct s = structure("BlockSpec",
                                    {
                                        field<&B::fence>("fence"),
                                        field<&B::title>("title", omit_absent),
                                        field<&B::summary>("summary", omit_absent),
                                        field<&B::usage>("usage", omit_absent),
                                        field<&B::example>("example", omit_absent),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<PluginInfo>) {
  using P = PluginInfo;
  // `builtin` and `server` have no omit rule and are written even when false, whereas absent texts
  // and empty lists leave no key.
  static const Struct s = structure("PluginInfo", {
      field<&P::id>("id"),
      field<&P::name>("name"),
      field<&P::version>("version", omit_absent),
      field<&P::description>("description", omit_absent),
      field<&P::fences>("fences", defaulted, omit_empty),
      field<&P::extensions>("extensions", defaulted, omit_empty),
      field<&P::builtin>("builtin"),
      field<&P::module>("module", omit_absent),
      field<&P::style>("style", omit_absent),
      field<&P::server>("server"),
      field<&P::dir>("dir", omit_absent),
      field<&P::blocks>("blocks", defaulted, omit_empty),
  });
  return s;
}

const Enum& describe(Tag<PluginOrigin>) {
  static const Enum e = enumeration<PluginOrigin>("PluginOrigin", {"builtin", "installed", "book"});
  return e;
}

const Struct& describe(Tag<PluginListEntry>) {
  using E = PluginListEntry;
  // The plugin's keys join `origin` in one object, as in
  // {"origin":"installed","id":"x","name":"X","builtin":false,"server":true}. PluginInfo must
  // therefore not gain a field called `origin`.
  static const Struct s = structure("PluginListEntry", {
      field<&E::origin>("origin"),
      field<&E::plugin>("plugin", flatten),
  });
  return s;
}

const Struct& describe(Tag<PluginList>) {
  using L = PluginList;
  // Here empty `problems` vanish; PluginListing below writes them as an empty array, so the two
  // records are not interchangeable for a reader.
  static const Struct s = structure("PluginList", {
      field<&L::plugins>("plugins"),
      field<&L::problems>("problems", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<PluginListing>) {
  using L = PluginListing;
  static const Struct s = structure("PluginListing", {
      field<&L::plugins>("plugins"),
      field<&L::problems>("problems"),
      field<&L::book>("book", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PluginPart>) {
  using P = PluginPart;
  // Neither key may be missing when a part is read from a plugin's answer.
  static const Struct s = structure("PluginPart", {
      field<&P::key>("key"),
      field<&P::label>("label"),
  });
  return s;
}

const Struct& describe(Tag<PluginRender>) {
  using R = PluginRender;
  // Plugin, language and source are written whatever the outcome, so a failed drawing still
  // carries the block's text beside its `error`. Everything else appears only when set or not
  // empty.
  static const Struct s = structure("PluginRender", {
      field<&R::plugin>("plugin"),
      field<&R::lang>("lang"),
      field<&R::source>("source"),
      field<&R::html>("html", omit_absent),
      field<&R::data>("data", omit_absent),
      field<&R::parts>("parts", defaulted, omit_empty),
      field<&R::diagnostics>("diagnostics", defaulted, omit_empty),
      field<&R::module>("module", omit_absent),
      field<&R::error>("error", omit_absent),
      field<&R::trust>("trust", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

// Diagnostic is not listed although these records hold it: its codec is made with the diagram
// records.
ZENIP_CODEC_MADE_HERE(zenip::model::BlockSpec);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginInfo);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginOrigin);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginListEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginList);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginListing);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginPart);
ZENIP_CODEC_MADE_HERE(zenip::model::PluginRender);
