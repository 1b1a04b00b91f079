#pragma once
// Claude Code's side of the hook installation (used by hooks.cpp).
#include "integrations/hooks.hpp"

namespace zenip::integrations {

json::value install_claude_hooks(const Install& install, std::string_view program, const Confirm& confirm);
json::value uninstall_claude_hooks(const Uninstall& uninstall);
bool claude_hooks_installed();

}  // namespace zenip::integrations
