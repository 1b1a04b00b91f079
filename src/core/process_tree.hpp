#pragma once
// The processes below a process, found through /proc by their parent links, so that a
// stop reaches every process a command started, also one that left its process group
// with setsid. A process whose parent ended is adopted by the nearest ancestor that
// asked to be a subreaper (adopt_orphans), else by init, where no walk finds it.
#include <vector>

namespace zenip::process {

// Every living (not zombie) process whose chain of parents leads to `pid`, `pid` not
// included. Empty when /proc cannot be read.
std::vector<int> descendants_of(int pid);

// Makes this process the subreaper of everything it starts: orphans below it become
// its children instead of init's. Gives false where the system refuses.
bool adopt_orphans();

// SIGKILL to every living child of this process but `keep`, to their process groups
// and to everything below them: the orphans adopt_orphans brought in. A child running
// this program (a server it started) is spared.
void kill_adopted_children(int keep);

}  // namespace zenip::process
