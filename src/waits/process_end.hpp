#pragma once
// Whether a process a wait condition names (`pid <n>`) has ended.
#include <cstdint>

namespace zenip::waits {

// kill(pid, 0): no such process has ended, one we may not signal still runs; a
// zombie (its parent has not collected it) counts as ended. Pid 0 and numbers above
// the largest pid are ended without asking, so no process group is ever signalled.
bool process_ended(std::uint32_t pid);

}  // namespace zenip::waits
