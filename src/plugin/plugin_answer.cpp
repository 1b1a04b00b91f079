// The answer record of a new plugin.
#include "plugin/plugin_answer.hpp"

namespace zenip::plugin {

const record::Struct& describe(record::Tag<ScaffoldResult>) {
  using R = ScaffoldResult;
  // Built on the first call and shared by later ones; C++ makes the initialisation of a local
  // static thread-safe.
  static const record::Struct s = record::structure("ScaffoldResult", {
      record::field<&R::id>("id"),
      record::field<&R::fence>("fence"),
      record::field<&R::dir>("dir"),
      record::field<&R::files>("files"),
      record::field<&R::next>("next"),
  });
  return s;
}

// The fence name follows the three backticks directly: `cards` gives "write a ```cards block into
// a page."
std::string scaffold_next_hint(std::string_view fence) {
  return "Name the folder in the book's zenip.toml, `plugins = [\"<folder, relative to the book>\"]`, or copy it to "
         "~/.config/zenip/plugins/. Then write a ```" +
         std::string(fence) + " block into a page.";
}

std::string write_scaffold_result(const ScaffoldResult& result) { return record::to_pretty(result); }

}  // namespace zenip::plugin
