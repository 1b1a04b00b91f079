#include "integrations/start_error.hpp"

#include <cerrno>

namespace zenip::integrations {

Error start_failure_reason(const Error& start_error) {
  const auto& chain = start_error.chain();
  if (chain.size() < 2) {
    if (start_error.message().ends_with(": command not found")) return Error::from_errno(ENOENT);
    return start_error;
  }
  Error cause(chain.back());
  for (std::size_t i = chain.size() - 1; i-- > 1;) cause = Error(chain[i], cause);
  return cause;
}

}  // namespace zenip::integrations
