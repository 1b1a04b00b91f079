/*
 * Lays out how the answers of the setting methods are written: tables for the records, name lists
 * for two enums and a union for the outcome of the git check. The descriptions nest through the
 * member types: SettingsOverview holds SettingEntry, Flag, AgentToolEntry and GitReport, and
 * GitReport holds GitProgram, GitState and GitMode, so a change to a small table also changes the
 * whole settings page. Each description is a static built on its first call.
 */
#include "model/settings/settings_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<SettingEntry>) {
  using T = SettingEntry;
  static const Struct s = structure("SettingEntry", {
      field<&T::key>("key"),
      field<&T::value>("value"),
      field<&T::source>("source"),
      field<&T::env>("env", omit_absent),
      field<&T::sends>("sends", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Flag>) {
  using T = Flag;
  // The key "default" is a reserved word in C++, hence the member default_value. Refusing unknown
  // keys means a misspelt one, such as "titel", is an error instead of being passed over.
  static const Struct s = structure("Flag",
                                    {
                                        field<&T::name>("name"),
                                        field<&T::title>("title"),
                                        field<&T::description>("description"),
                                        field<&T::default_value>("default"),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<AgentToolEntry>) {
  using T = AgentToolEntry;
  // The two optionals are written as null when absent, so the page finds the same keys for every
  // tool. For configured this keeps no command (null) apart from an empty one ([]).
  static const Struct s = structure("AgentToolEntry", {
      field<&T::name>("name"),
      field<&T::label>("label"),
      field<&T::provider>("provider"),
      field<&T::program>("program"),
      field<&T::path>("path", null_absent),
      field<&T::command>("command"),
      field<&T::configured>("configured", null_absent),
  });
  return s;
}

const Struct& describe(Tag<GitProgram>) {
  using T = GitProgram;
  static const Struct s = structure("GitProgram", {
      field<&T::path>("path"),
      field<&T::version>("version", null_absent),
      field<&T::line>("line"),
  });
  return s;
}

const Enum& describe(Tag<GitState>) {
  // Names go with the enumerators by position: chosen_missing is the fifth of both lists.
  // Reordering or inserting in one list alone would give states the wrong names.
  static const Enum e = enumeration<GitState>("GitState", {"none", "found", "builtin", "chosen", "chosen_missing"});
  return e;
}

const Enum& describe(Tag<GitMode>) {
  // The first enumerator is auto_ because auto is a C++ keyword; the written name has no
  // underscore.
  static const Enum e = enumeration<GitMode>("GitMode", {"auto", "builtin", "system"});
  return e;
}

const Struct& describe(Tag<GitReport>) {
  using T = GitReport;
  // Absent optionals become null here, so a report has the same eleven keys whether or not a git
  // was found.
  static const Struct s = structure("GitReport", {
      field<&T::state>("state"),
      field<&T::mode>("mode"),
      field<&T::program>("program", null_absent),
      field<&T::found>("found", null_absent),
      field<&T::chosen>("chosen", null_absent),
      field<&T::reads_too>("reads_too"),
      field<&T::candidates>("candidates"),
      field<&T::reads>("reads", null_absent),
      field<&T::diffs>("diffs", null_absent),
      field<&T::writes>("writes", null_absent),
      field<&T::install>("install"),
  });
  return s;
}

const Struct& describe(Tag<SettingsOverview>) {
  using T = SettingsOverview;
  static const Struct s = structure("SettingsOverview", {
      field<&T::settings>("settings"),
      field<&T::flags>("flags"),
      field<&T::agents>("agents"),
      field<&T::offers>("offers"),
      field<&T::pending>("pending"),
      field<&T::path>("path", null_absent),
      field<&T::git>("git"),
  });
  return s;
}

const Struct& describe(Tag<GitChosen>) {
  using T = GitChosen;
  // With no type tag in the answer, ok tells the outcomes apart: it starts as true here and as
  // false in GitRefused, and code filling either record should leave it so.
  static const Struct s = structure("GitChosen", {
      field<&T::ok>("ok"),
      field<&T::path>("path"),
      field<&T::version>("version", null_absent),
  });
  return s;
}

const Struct& describe(Tag<GitRefused>) {
  using T = GitRefused;
  static const Struct s = structure("GitRefused", {
      field<&T::ok>("ok"),
      field<&T::reason>("reason"),
      field<&T::error>("error"),
      field<&T::looked_for>("looked_for"),
  });
  return s;
}

const Union& describe(Tag<GitCheckAnswer>) {
  // The held record is written as it is, with nothing added around it. A GitChosen with path
  // "/usr/bin/git" and no version gives ok true, that path and version null.
  static const Union u = untagged<GitCheckAnswer>("GitCheckAnswer");
  return u;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::SettingEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::Flag);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentToolEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::GitProgram);
ZENIP_CODEC_MADE_HERE(zenip::model::GitState);
ZENIP_CODEC_MADE_HERE(zenip::model::GitMode);
ZENIP_CODEC_MADE_HERE(zenip::model::GitReport);
ZENIP_CODEC_MADE_HERE(zenip::model::SettingsOverview);
ZENIP_CODEC_MADE_HERE(zenip::model::GitChosen);
ZENIP_CODEC_MADE_HERE(zenip::model::GitRefused);
ZENIP_CODEC_MADE_HERE(zenip::model::GitCheckAnswer);
