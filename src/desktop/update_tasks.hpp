#pragma once
// The steps of a check and of an installation, on the `Updates` state: each changes the
// state under its lock and hands the copy to `push` (the shell sends it into every
// page as the `zenip-update` event). The shell runs `run_update_check` and
// `run_update_install` on threads of their own.
//
//   push(begin_check(updates));            run_update_check(updates, config, push);
//   auto install = begin_install(updates);  // nothing pending: check instead; busy: ignore
#include <functional>
#include <optional>
#include <variant>

#include "desktop/update_state.hpp"
#include "desktop/updater.hpp"

namespace zenip::desktop {

using PushState = std::function<void(const UpdateState&)>;

// Phase "checking", the last error cleared.
UpdateState begin_check(Updates& updates);
// Asks the endpoint and records "offline", "current" or "available" (with the pending
// update, the version, the notes and a manifest's changelog).
void run_update_check(Updates& updates, const UpdaterConfig& config, const PushState& push);

struct NothingPending {};
struct AlreadyInstalling {};
struct InstallStarted {
  PendingUpdate update;
  UpdateState state;  // "downloading", counts at zero
};
// Starts an installation of the pending update. A second request while one downloads
// or installs is ignored (one download at a time).
std::variant<NothingPending, AlreadyInstalling, InstallStarted> begin_install(Updates& updates);
// Downloads (progress pushed at most every 100 ms), then "installing", the signature
// check and the installer; any failure ends in "failed" with its text.
void run_update_install(Updates& updates, const UpdaterConfig& config, const PendingUpdate& update,
                        const PushState& push);

}  // namespace zenip::desktop
