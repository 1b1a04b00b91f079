/*
 * Moves an update through its phases: each step edits the state through Updates::change, and the
 * copy that comes back is pushed or returned. begin_check and begin_install set the phase first;
 * run_update_check and run_update_install then do the slow network work outside the lock. The
 * check stores the pending update that begin_install later hands out for the installation.
 */
#include "desktop/update_tasks.hpp"

#include "core/env.hpp"

#include <chrono>

namespace zenip::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Leaves the pending update in place, so begin_install can start again after a failure without a
// new check.
void fail_install(Updates& updates, const std::string& error, const PushState& push) {
  push(updates.change([&](UpdateState& state, auto&) {
    state.phase = "failed";
    state.error = error;
  }));
}

}  // namespace

UpdateState begin_check(Updates& updates) {
  return updates.change([](UpdateState& state, auto&) {
    state.phase = "checking";
    state.error.reset();
  });
}

void run_update_check(Updates& updates, const UpdaterConfig& config, const PushState& push) {
  auto found = check_for_update(config);
  push(updates.change([&](UpdateState& state, std::optional<PendingUpdate>& pending) {
    if (!found) {
      state.phase = "offline";
      state.error = found.error();
      return;
    }
    if (!*found) {
      state.phase = "current";
      return;
    }
    const FoundUpdate& update = **found;
    state.phase = "available";
    state.version = update.update.version;
    state.notes = update.update.notes;
    if (const auto* object = update.manifest.if_object()) {
      if (const auto* changelog = object->if_contains("changelog"); changelog && changelog->is_array()) {
        state.changelog = *changelog;
      }
    }
    pending = update.update;
  }));
}

std::variant<NothingPending, AlreadyInstalling, InstallStarted> begin_install(Updates& updates) {
  std::variant<NothingPending, AlreadyInstalling, InstallStarted> outcome = NothingPending{};
  // The phase is tested and set within one locked edit, so two requests at once cannot both start.
  // The pending update stays set during a download, so only the phase shows that one is running.
  updates.change([&](UpdateState& state, std::optional<PendingUpdate>& pending) {
    if (state.phase == "downloading" || state.phase == "installing") {
      outcome = AlreadyInstalling{};
      return;
    }
    if (!pending) return;
    state.phase = "downloading";
    state.downloaded = 0;
    state.total.reset();
    state.error.reset();
    outcome = InstallStarted{*pending, state};
  });
  return outcome;
}

void run_update_install(Updates& updates, const UpdaterConfig& config, const PendingUpdate& update,
                        const PushState& push) {
  Clock::time_point last_push = clock::steady_now();
  auto bytes = download_update(config, update, [&](std::uint64_t length, std::optional<std::uint64_t> total) {
    UpdateState copy = updates.change([&](UpdateState& state, auto&) {
      state.downloaded += length;
      state.total = total;
    });
    // Every chunk is counted, but few are pushed: with chunks at 40, 90 and 130 ms only the third
    // is pushed, carrying the sum of all three. Bytes counted after the last such push reach the
    // pages with the "installing" push.
    if (clock::steady_now() - last_push >= std::chrono::milliseconds(100)) {
      last_push = clock::steady_now();
      push(copy);
    }
  });
  if (!bytes) return fail_install(updates, bytes.error(), push);
  push(updates.change([](UpdateState& state, auto&) { state.phase = "installing"; }));
  // Must come before install_update, which does no signature check of its own.
  if (auto bad = verify_minisign(*bytes, update.signature, config.pubkey)) return fail_install(updates, *bad, push);
  fail_install(updates, install_update(*bytes), push);
}

}  // namespace zenip::desktop
