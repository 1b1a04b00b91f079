#include "server/state/clock.hpp"

namespace zenip::server {

time::Timestamp server_now() { return time::Timestamp::now(); }

}  // namespace zenip::server
