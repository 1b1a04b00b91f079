// Progress run lookup and program file candidates.
#include "book/run_lookup.hpp"

#include <ranges>

namespace zenip::book {

// The result points into the caller's vector and is valid only until that vector changes.
const model::ProgressRun* find_progress_run(const std::vector<model::ProgressRun>* runs,
                                            const std::optional<std::string>& agent, std::string_view id) {
  if (runs == nullptr) return nullptr;
  if (agent) {
    // Walks from the newest run. With "build" started by A and then by B, agent A gets the first
    // run, while agent C falls through to the second loop and gets B's.
    for (const auto& run : std::views::reverse(*runs)) {
      if (run.id == id && run.agent && *run.agent == *agent) return &run;
    }
  }
  for (const auto& run : std::views::reverse(*runs)) {
    if (run.id == id) return &run;
  }
  return nullptr;
}

std::vector<std::filesystem::path> candidate_program_files(std::string_view name, const std::filesystem::path& folder,
                                                           const std::vector<std::string>& extensions) {
  std::vector<std::filesystem::path> candidates;
  candidates.reserve(extensions.size());
  // Appends the extension, so "tool.v2" with "sh" gives "tool.v2.sh".
  for (const auto& extension : extensions) candidates.push_back(folder / (std::string(name) + "." + extension));
  return candidates;
}

}  // namespace zenip::book
