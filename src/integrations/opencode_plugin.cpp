#include "integrations/opencode_plugin.hpp"

#include <utf8proc.h>

#include <fmt/format.h>

#include "core/embedded.hpp"
#include "core/error.hpp"
#include "core/text.hpp"

namespace zenip::integrations {
namespace {

constexpr std::string_view template_name = "opencode/zenip.js";
constexpr std::string_view hole = "@ZENIP_PROGRAM@";

// Characters a reader could not see or that would change how the text around them
// looks: controls, format characters, separators other than the space, private use,
// unassigned code points, and marks that combine with what stands before them.
bool needs_escape(utf8proc_int32_t code_point) {
  if (code_point == ' ') return false;
  switch (utf8proc_category(code_point)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string js_string_literal(std::string_view text) {
  std::string valid = text::from_utf8_lossy(text);
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(valid.data());
  utf8proc_ssize_t at = 0;
  const auto size = static_cast<utf8proc_ssize_t>(valid.size());
  while (at < size) {
    utf8proc_int32_t code_point = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &code_point);
    if (length <= 0) break;  // cannot happen after the lossy decoding
    switch (code_point) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\0':
        // \0 before a digit would read as an octal escape, which modules refuse.
        out += at + 1 < size && valid[static_cast<std::size_t>(at) + 1] >= '0' &&
                       valid[static_cast<std::size_t>(at) + 1] <= '9'
                   ? "\\u{0}"
                   : "\\0";
        break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (needs_escape(code_point)) {
          out += fmt::format("\\u{{{:x}}}", code_point);
        } else {
          out.append(valid, static_cast<std::size_t>(at), static_cast<std::size_t>(length));
        }
    }
    at += length;
  }
  out += '"';
  return out;
}

std::string opencode_plugin_text(std::string_view program) {
  auto plugin = data::find_embedded(template_name);
  if (!plugin) throw Error("the opencode plugin is missing from this build");
  std::size_t at = plugin->find(hole);
  if (at == std::string_view::npos) throw Error("the opencode plugin of this build has no place for the program");
  std::string text(plugin->substr(0, at));
  text += js_string_literal(program);
  text += plugin->substr(at + hole.size());
  return text;
}

}  // namespace zenip::integrations
