#pragma once
// Waiting in a test for a state the test cannot be told about (a file appearing, a
// process ending, a server answering): the predicate is asked again and again until
// it holds or a generous deadline passes. The deadline only bounds a broken run; a
// sound one goes on as soon as the state is there, however busy the machine is.
#include <chrono>
#include <thread>

namespace zenip::testing {

inline constexpr std::chrono::milliseconds patience{30000};

// True as soon as `ready()` holds; false when it still does not after `limit`.
template <typename Ready>
bool eventually(Ready&& ready, std::chrono::milliseconds limit = patience) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) return ready();
    // The suite's one polling pause: between two askings of a state nothing announces.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace zenip::testing
