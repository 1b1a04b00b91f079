#pragma once
// The child process of the store's crash tests: this test binary run again through
// /proc/self/exe with only one (disabled) child test selected, its output dropped, its
// home and the descriptor of a pipe to report on named in two variables.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/error.hpp"

namespace zenip::server::persist::testing {

struct CrashChild {
  pid_t pid = -1;
  int report = -1;  // the read end of the child's report pipe
};

inline CrashChild start_crash_child(const std::string& test, const std::filesystem::path& home,
                                    const char* home_variable, const char* report_variable) {
  int fds[2];
  if (::pipe(fds) != 0) throw Error("pipe", Error::from_errno(errno));
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv(home_variable, home.c_str(), 1);
    ::setenv(report_variable, std::to_string(fds[1]).c_str(), 1);
    const std::string filter = "--gtest_filter=" + test;
    const char* argv[] = {"test_server_persist", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(fds[1]);
  return CrashChild{pid, fds[0]};
}

}  // namespace zenip::server::persist::testing
