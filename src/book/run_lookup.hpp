#pragma once
// Two small lookups other parts of the server ask of the book layer: the progress run a
// wait condition `run <id>` names, and the file names a program may have in a folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/progress/progress.hpp"

namespace zenip::book {

// The run with `id` among a session's runs (oldest first), or nullptr: the newest one
// the agent started when an agent is given and one matches, else the newest with the
// id. No list (an unknown session) finds nothing.
const model::ProgressRun* find_progress_run(const std::vector<model::ProgressRun>* runs,
                                            const std::optional<std::string>& agent, std::string_view id);

// folder/"{name}.{extension}" for each extension, in order; the name is not inspected.
// (On Linux the program search tries the bare name with its executable bit instead;
// see integrations::agent_search_path.)
std::vector<std::filesystem::path> candidate_program_files(std::string_view name, const std::filesystem::path& folder,
                                                           const std::vector<std::string>& extensions);

}  // namespace zenip::book
