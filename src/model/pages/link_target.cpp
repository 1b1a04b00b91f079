#include "model/pages/link_target.hpp"

#include "core/json_cursor.hpp"

namespace zenip::model {

using namespace record;

namespace {

// A page of many links carries one of these per link: its compact text written in one
// go, the keys in the order below, the absent ones left out.
void write_link_target_compact(json::out::Cursor& out, const void* record) {
  const auto& link = *static_cast<const LinkTarget*>(record);
  char before = '{';
  auto member = [&](std::string_view quoted_key, const std::optional<std::string>& value) {
    if (!value) return;
    out.put(before);
    before = ',';
    out.put(quoted_key);
    json::out::put_string(out, *value);
  };
  member(R"("page":)", link.page);
  member(R"("diagram":)", link.diagram);
  member(R"("fragment":)", link.fragment);
  member(R"("file":)", link.file);
  member(R"("broken":)", link.broken);
  if (before == '{') out.put('{');
  out.put('}');
}

}  // namespace

const Struct& describe(Tag<LinkTarget>) {
  using L = LinkTarget;
  static const Struct s = structure("LinkTarget",
                                    {
                                        field<&L::page>("page", omit_absent),
                                        field<&L::diagram>("diagram", omit_absent),
                                        field<&L::fragment>("fragment", omit_absent),
                                        field<&L::file>("file", omit_absent),
                                        field<&L::broken>("broken", omit_absent),
                                    },
                                    {.write_compact = write_link_target_compact});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::LinkTarget);
