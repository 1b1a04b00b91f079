#pragma once
// The news, inside one server, that an integration was switched on or off (or the
// settings took their new form, which can switch several): the methods that switch one
// announce it, and a feature that keeps answers given under the old switches listens
// for it. So whoever switches, through whichever method, every keeper hears it, and
// the dispatcher holds no list of method names that decides who forgets what.
#include <functional>
#include <mutex>
#include <vector>

namespace zenip::server {

class ServerState;

class IntegrationChanges {
 public:
  // The listener runs on the announcing thread after each change, with no lock of
  // this class held; listeners stay for the life of the server.
  void listen(std::function<void()> listener);
  void announce() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::function<void()>> listeners_;
};

// The server's (a member of its Features).
IntegrationChanges& integration_changes(ServerState& state);

}  // namespace zenip::server
