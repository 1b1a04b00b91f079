/*
 * Puts a fixed ending behind the caller's words, which open the sentence.
 */
#include "integrations/neighbours.hpp"

namespace zenip::integrations {

std::string not_available(std::string_view operation) {
  return std::string(operation) + " is not available in this zenip";
}

}  // namespace zenip::integrations
