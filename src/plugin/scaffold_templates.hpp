#pragma once
// The texts `plugin new` writes: a manifest, a server half for Node, a browser half, its
// style sheet and a README, for a plugin that draws `name: value` lines as cards.
#include <string>
#include <string_view>

namespace zenip::plugin {

std::string scaffold_manifest(std::string_view id, std::string_view fence);
std::string_view scaffold_server_module();
std::string scaffold_browser_module(std::string_view id);
std::string scaffold_browser_style(std::string_view id);
std::string scaffold_readme(std::string_view id, std::string_view fence);

}  // namespace zenip::plugin
