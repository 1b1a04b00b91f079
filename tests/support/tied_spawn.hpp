#pragma once
// Starting a long-lived child for a test (a server, a display, an app) so that it
// cannot outlive the test binary, even when the binary is killed outright: the kernel
// kills the child (SIGKILL) as soon as the thread that started it ends
// (PR_SET_PDEATHSIG). So only for a thread that lives as long as the child should:
// a test's own thread, not a worker that ends before the test does.
#include <filesystem>
#include <optional>

#include "core/process.hpp"

namespace zenip::testing {

// As process::spawn_detached: a new session, standard input from /dev/null, standard
// output and standard error appended to `output_file` (or /dev/null), not waited
// for; the pid, a child of this process. argv[0] without '/' is looked up on our PATH.
// Throws std::runtime_error when the program cannot be started.
int spawn_tied(const process::Command& command, const std::optional<std::filesystem::path>& output_file = std::nullopt);

}  // namespace zenip::testing
