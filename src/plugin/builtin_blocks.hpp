#pragma once
// The block kinds the program draws itself (diagrams, Figma components, pull requests,
// requests, questions, views, the tour's setup, queues, progress runs, embedded blocks,
// the glossary), described like plugins so that lists show them beside installed and
// book plugins. A fixed table: no state, no files, no failure.
#include <vector>

#include "model/shared/plugin.hpp"

namespace zenip::plugin {

// The 11 built-in records, always the same, in the same order.
std::vector<model::PluginInfo> builtin_block_descriptions();

}  // namespace zenip::plugin
