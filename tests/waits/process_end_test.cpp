// Processes named by `pid` conditions: running, ended, a zombie, and numbers that
// must never reach kill().
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "support/eventually.hpp"
#include "waits/process_end.hpp"

namespace zenip::waits {
namespace {

TEST(ProcessEnd, RunningEndedAndZombie) {
  EXPECT_FALSE(process_ended(static_cast<std::uint32_t>(::getpid())));
  EXPECT_FALSE(process_ended(1));  // init runs, whether or not we may signal it
  for (std::uint32_t pid : {0u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_TRUE(process_ended(pid)) << pid;

  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Not collected yet: a zombie, which has ended.
  EXPECT_TRUE(zenip::testing::eventually([&] { return process_ended(static_cast<std::uint32_t>(child)); }));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(process_ended(static_cast<std::uint32_t>(child)));
}

}  // namespace
}  // namespace zenip::waits
