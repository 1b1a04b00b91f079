#pragma once
// Putting the human's edits back. The server rewrites the book files it shows while
// the human may have the same file open in an editor; when the editor saves the older
// text it still holds, the server's writes would be lost. The file watcher's first
// reaction to a changed file looks it up among the server's own recent writes
// (own_writes.hpp): when the file now holds a text that started from an older version,
// the human's edits are merged into the server's newest text, the result is written
// back, and every open document that shows the file is told with `edit_conflict`.
// Only within one git work tree state: a file a checkout or a switch of branch changed
// since the server's write keeps the other tree's text, and its `edit_conflict` says
// what was not put back and why.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace zenip::server {

class ServerState;

// The reaction to one changed file. No result and no failure: what it cannot do it
// leaves undone (a failed write-back is logged as "could not put the human's edits
// back into <file>: <error>"). Holds the own-writes lock from reading the file to
// updating its entry; takes the state lock only afterwards, to announce.
void restore_human_edits(ServerState& state, const std::filesystem::path& path);

// The number of lines the two texts do not share, lines paired as the three-way merge
// pairs them.
std::size_t line_distance(std::string_view a, std::string_view b);

}  // namespace zenip::server
