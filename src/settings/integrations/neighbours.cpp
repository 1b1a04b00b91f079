/*
 * Keeps one CheckNeighbours for the process, built on first use and shared by reference; words a
 * refusal.
 */
#include "settings/integrations/neighbours.hpp"

namespace zenip::settings::integrations {

CheckNeighbours& check_neighbours() {
  static CheckNeighbours neighbours;
  return neighbours;
}

std::string not_available(std::string_view operation) {
  return std::string(operation) + " is not available in this zenip";
}

}  // namespace zenip::settings::integrations
