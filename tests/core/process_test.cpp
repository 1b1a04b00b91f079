/*
 * Runs real programs such as sh, cat and sleep and checks how they ended, what they wrote and what
 * they left behind. Most tests fill a Command, hand it to run, which returns once the child is
 * done or stopped, and compare exit code, signal, flags and captured text. Helpers look in /proc
 * for processes still alive and descriptors still open, so the tests need Linux. spawn_detached
 * gives back only a pid, so those tests wait for the child or kill it themselves.
 */
#include "core/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/error.hpp"
#include "support/eventually.hpp"

namespace zenip::process {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// A new folder for one test, removed with all it holds at the end of the scope.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (stdfs::temp_directory_path() / "zenip-process-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // With links resolved, the path equals what pwd prints in a child started there.
    path_ = stdfs::canonical(pattern);
  }
  ~TempDir() {
    // The overload with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    stdfs::remove_all(path_, ignored);
  }
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
};

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode changes or a script is run. The mode is set explicitly and does not depend on the umask;
// the default has no executable bit, which the tests of programs that cannot start rely on.
void write_file(const stdfs::path& path, const std::string& text, stdfs::perms perms = stdfs::perms::owner_read | stdfs::perms::owner_write) {
  std::ofstream(path, std::ios::binary) << text;
  stdfs::permissions(path, perms);
}

std::string read_text(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

Command shell(const std::string& script) { return Command{.argv = {"sh", "-c", script}}; }

// A command that starts after all gives "(no error)", so the comparison in the test fails with a
// readable text. Exceptions other than Error pass through.
std::string error_of(const Command& command) {
  try {
    run(command);
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

// A process is gone when /proc no longer lists it or it is a zombie nobody reaped yet.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The name in parentheses may itself hold spaces or parentheses, so the last ')' is the one to
  // find. The state letter stands two places after it: in "123 (sleep) Z 1" the ')' is at 10 and
  // the 'Z' at 12.
  auto close_paren = line.rfind(')');
  return close_paren != std::string::npos && line.size() > close_paren + 2 && line[close_paren + 2] == 'Z';
}

// A killed process takes a moment to go, longer on a busy machine.
bool process_ended(pid_t pid) {
  return zenip::testing::eventually([&] { return process_gone(pid); });
}

// The descriptor that reads the folder is counted as well, in every call alike, so compare two
// counts and don't use one by itself.
std::size_t open_fd_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Text that is not all one byte, so a lost or repeated chunk shows.
std::string patterned(std::size_t size) {
  std::string text(size, '\0');
  // Letters step by 7, and every 4096 bytes the pattern shifts by one more: place 0 is 'a', place
  // 1 'h', place 4096 'v'. A 4096-byte block therefore differs from its neighbour.
  for (std::size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + i / 4096) % 26);
  return text;
}

TEST(ProcessRun, ExitCodeAndBothOutputs) {
  auto result = run(shell("echo out; echo err >&2; exit 3"));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.signal, std::nullopt);
  EXPECT_EQ(result.stdout_text, "out\n");
  EXPECT_EQ(result.stderr_text, "err\n");
  EXPECT_FALSE(result.success());
  EXPECT_TRUE(run(shell("true")).success());
}

TEST(ProcessRun, EndedBySignal) {
  auto result = run(shell("kill -TERM $$"));
  // Exit code and signal exclude each other: a child ended by a signal has no exit code, and one
  // that exits has no signal.
  EXPECT_EQ(result.exit_code, std::nullopt);
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_FALSE(result.timed_out);
  EXPECT_FALSE(result.success());
}

TEST(ProcessRun, ChildStartsWithDefaultSignalHandling) {
  // An ignored SIGPIPE here must not stay ignored in the child.
  auto previous = ::signal(SIGPIPE, SIG_IGN);
  // An ignored signal stays ignored across fork and exec. If it were not reset for the child, the
  // shell would outlive its own kill and print "survived".
  auto result = run(shell("kill -PIPE $$; echo survived"));
  ::signal(SIGPIPE, previous);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.stdout_text, "");
}

TEST(ProcessRun, TimeLimitKillsTheWholeGroup) {
  // The script prints the pid of its background sleep, a grandchild of this process. Killing the
  // shell alone would leave that one running with stdout still open.
  Command command = shell("sleep 60 & echo $!; sleep 60");
  // Long enough for the shell to start its background child and print its pid however
  // busy the machine is; far below the sleeps.
  command.timeout = 3s;
  auto started = std::chrono::steady_clock::now();
  auto result = run(command);
  auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_FALSE(result.success());
  EXPECT_LT(elapsed, 30s);  // far below the sleeps: nobody waited for them
  // stoi stops at the newline after the pid.
  pid_t grandchild = std::stoi(result.stdout_text);
  EXPECT_TRUE(process_ended(grandchild));
}

TEST(ProcessRun, TimeLimitAlsoWhenOutputsAreNotCaptured) {
  // With no output pipe to read from, the limit has to work on the wait for the process itself.
  Command command{.argv = {"sleep", "60"}, .stdout_mode = Output::null, .stderr_mode = Output::null};
  command.timeout = 200ms;
  auto result = run(command);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.signal, SIGKILL);
}

TEST(ProcessRun, TimeLimitEndsAWaitForAnOrphanHoldingThePipe) {
  // The shell ends at once; its background sleep keeps stdout open until the limit.
  Command command = shell("sleep 60 & echo $!");
  command.timeout = 3s;  // the shell must print and end before it, however busy the machine
  auto result = run(command);
  // The shell's own exit code is kept although the limit struck, so exit code 0 alone does not
  // mean success.
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.timed_out);
  EXPECT_FALSE(result.success());
  EXPECT_TRUE(process_ended(std::stoi(result.stdout_text)));
}

TEST(ProcessRun, LargeOutputOnBothStreamsAtOnce) {
  // Far more than a pipe holds by default. Reading one stream to its end before the other would
  // deadlock: the writer of the unread stream blocks, and the shell waits for it with both streams
  // open.
  const std::size_t size = 6'000'000;
  auto result = run(shell("head -c 6000000 /dev/zero | tr '\\0' a & "
                          "head -c 6000000 /dev/zero | tr '\\0' b >&2; wait"));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, std::string(size, 'a'));
  EXPECT_EQ(result.stderr_text, std::string(size, 'b'));
}

TEST(ProcessRun, StdinFedWhileOutputDrains) {
  // cat writes as it reads. Feeding all the input before reading any output would fill both pipes
  // and leave each side waiting for the other.
  Command command{.argv = {"cat"}, .stdin_mode = Stdin::text, .stdin_text = patterned(5'000'000)};
  auto result = run(command);
  EXPECT_EQ(result.exit_code, 0);
  // Compared inside EXPECT_TRUE so that a failure prints a byte count and not megabytes of text.
  EXPECT_TRUE(result.stdout_text == command.stdin_text) << "got " << result.stdout_text.size() << " bytes";
}

TEST(ProcessRun, ChildThatNeverReadsStdin) {
  // Two ways to leave input unread. The shell exits, and its result must count although most of
  // the text was never taken; sleep stays alive with a full pipe, and the limit must still strike
  // while input is waiting to be written.
  Command ends = shell("echo done");
  ends.stdin_mode = Stdin::text;
  ends.stdin_text = patterned(10'000'000);
  auto ended = run(ends);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.stdout_text, "done\n");

  Command sleeps{.argv = {"sleep", "60"}, .stdin_mode = Stdin::text, .stdin_text = patterned(10'000'000)};
  sleeps.timeout = 300ms;
  auto killed = run(sleeps);
  EXPECT_TRUE(killed.timed_out);
  EXPECT_EQ(killed.signal, SIGKILL);
}

TEST(ProcessRun, ChildThatClosesStdinEarly) {
  // The rest of the text meets a closed pipe: EPIPE, not a SIGPIPE for the test binary.
  Command command{.argv = {"head", "-c", "10"}, .stdin_mode = Stdin::text, .stdin_text = patterned(5'000'000)};
  auto result = run(command);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, command.stdin_text.substr(0, 10));
  // Getting this far is not enough: a SIGPIPE that was merely blocked during the write would still
  // be pending here.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(ProcessRun, StdinModes) {
  // Without a stdin mode the child gets an empty input and not the one of the test program, which
  // could keep cat waiting.
  Command null_input{.argv = {"cat"}};
  EXPECT_EQ(run(null_input).stdout_text, "");
  // An empty text still has to end in a closed pipe, or cat would never finish.
  Command empty_text{.argv = {"cat"}, .stdin_mode = Stdin::text};
  EXPECT_EQ(run(empty_text).exit_code, 0);
}

TEST(ProcessRun, OutputModeNullDiscards) {
  Command command = shell("echo out; echo err >&2");
  command.stdout_mode = Output::null;
  auto result = run(command);
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_EQ(result.stderr_text, "err\n");
}

TEST(ProcessRun, EnvironmentEdits) {
  ::setenv("ZENIP_PROCESS_TEST_REMOVED", "present", 1);
  ::setenv("ZENIP_PROCESS_TEST_KEPT", "kept", 1);
  // The form ${NAME-unset} gives "unset" just when the variable does not exist; one that is set
  // but empty would print nothing. So it tells a removed variable from an emptied one.
  Command command = shell("echo \"$ZENIP_PROCESS_TEST_SET|${ZENIP_PROCESS_TEST_REMOVED-unset}|$ZENIP_PROCESS_TEST_KEPT\"");
  command.env["ZENIP_PROCESS_TEST_SET"] = "a value = with spaces";
  command.env["ZENIP_PROCESS_TEST_REMOVED"] = std::nullopt;
  EXPECT_EQ(run(command).stdout_text, "a value = with spaces|unset|kept\n");
  ::unsetenv("ZENIP_PROCESS_TEST_REMOVED");
  ::unsetenv("ZENIP_PROCESS_TEST_KEPT");

  // The full path needs no search on PATH, so the environment can be cleared down to the one
  // variable.
  Command cleared{.argv = {"/usr/bin/env"}, .env = {{"ONLY", "this"}}, .clear_env = true};
  EXPECT_EQ(run(cleared).stdout_text, "ONLY=this\n");
}

TEST(ProcessRun, WorkingFolder) {
  TempDir dir;
  Command command{.argv = {"pwd"}, .cwd = dir.path()};
  EXPECT_EQ(run(command).stdout_text, dir.path().string() + "\n");
}

TEST(ProcessRun, PathFromTheCommandEnvironment) {
  TempDir dir;
  write_file(dir.path() / "zenip-fake-tool", "#!/bin/sh\necho fake \"$1\"\n", stdfs::perms::owner_all);
  // The tool's folder is on the command's PATH alone, so a search with this process's own PATH
  // would not find it.
  Command command{.argv = {"zenip-fake-tool", "arg"}, .env = {{"PATH", dir.path().string() + ":/usr/bin:/bin"}}};
  command.cwd = "/";  // the program was found before the child changes folder
  EXPECT_EQ(run(command).stdout_text, "fake arg\n");
}

TEST(ProcessRun, ProgramThatCannotStart) {
  TempDir dir;
  write_file(dir.path() / "not-executable", "#!/bin/sh\n");
  stdfs::create_directory(dir.path() / "a-folder");
  const std::string path_value = dir.path().string();

  EXPECT_EQ(error_of(Command{.argv = {"zenip-no-such-program"}}), "zenip-no-such-program: command not found");
  // On PATH but without the executable bit, or a folder: not a command.
  EXPECT_EQ(error_of(Command{.argv = {"not-executable"}, .env = {{"PATH", path_value}}}),
            "not-executable: command not found");
  EXPECT_EQ(error_of(Command{.argv = {"a-folder"}, .env = {{"PATH", path_value}}}), "a-folder: command not found");
  // With a '/', the system's reason.
  std::string missing = (dir.path() / "missing").string();
  EXPECT_EQ(error_of(Command{.argv = {missing}}), missing + ": No such file or directory");
  std::string denied = (dir.path() / "not-executable").string();
  // With no executable bit at all the system refuses even root, so this holds whoever runs the
  // tests.
  EXPECT_EQ(error_of(Command{.argv = {denied}}), denied + ": Permission denied");
}

TEST(ProcessRun, FindProgram) {
  TempDir dir;
  auto sh = find_program("sh");
  ASSERT_TRUE(sh.has_value());
  EXPECT_TRUE(sh->is_absolute());
  EXPECT_EQ(find_program("zenip-no-such-program"), std::nullopt);
  EXPECT_EQ(find_program(""), std::nullopt);
  write_file(dir.path() / "plain", "x");
  // A name with a '/' skips the search but must still be executable.
  EXPECT_EQ(find_program((dir.path() / "plain").string()), std::nullopt);
  // The path comes back as given, even where /bin/sh is a link to another shell.
  EXPECT_EQ(find_program("/bin/sh"), stdfs::path("/bin/sh"));
}

TEST(ProcessRun, CancelFlag) {
  TempDir dir;
  const auto started = dir.path() / "started";
  std::atomic<bool> cancel{false};
  // The argument after the script becomes its $0, so the path needs no quoting inside the script.
  // exec turns the shell into the sleep, which leaves a single process to kill.
  Command command{.argv = {"sh", "-c", "touch \"$0\"; exec sleep 60", started.string()}, .cancel = &cancel};
  // Raised once the child runs, so it is the running child that is stopped.
  std::jthread canceller([&] {
    // The result of the wait is not used: the flag goes up even if the file was not seen. The
    // thread is declared after all it refers to, so it is joined before any of that goes.
    zenip::testing::eventually([&] { return stdfs::exists(started); });
    cancel = true;
  });
  auto result = run(command);
  EXPECT_TRUE(result.cancelled);
  // The two flags tell the reasons apart, since both ways of stopping end in SIGKILL.
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_FALSE(result.success());
}

TEST(ProcessRun, NoDescriptorLeaks) {
  // A descriptor some other code opened without close-on-exec stays out of the child.
  int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  // Taken with the stray descriptor already open, so that one is in both counts.
  std::size_t before = open_fd_count();
  auto result = run(shell("ls /proc/$$/fd"));
  EXPECT_EQ(result.stdout_text, "0\n1\n2\n");
  Command fed{.argv = {"cat"}, .stdin_mode = Stdin::text, .stdin_text = "x"};
  // Runs that succeed and starts that fail clean up on different paths, so both are repeated; one
  // descriptor lost per call would show in the count.
  for (int i = 0; i < 20; ++i) run(fed);
  for (int i = 0; i < 5; ++i) error_of(Command{.argv = {"zenip-no-such-program"}});
  EXPECT_EQ(open_fd_count(), before);
  ::close(stray);
}

TEST(ProcessRun, ManyThreadsAtOnce) {
  // A long sleeper in parallel: if it inherited another child's stdin pipe, that cat
  // would never see the end of its input and run into its limit.
  Command sleeper{.argv = {"sleep", "60"}, .stdin_mode = Stdin::text, .stdin_text = "held"};
  sleeper.timeout = 3s;
  std::vector<std::jthread> threads;
  // Each worker writes to its own slot, so no lock is needed.
  std::vector<int> failures(8, 0);
  threads.emplace_back([&] { run(sleeper); });
  for (int t = 0; t < 8; ++t) {
    // t is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // Every input has a length of its own, such as 103004 bytes for t = 3 and i = 4, so text
        // that reached the wrong child would show.
        std::string input = patterned(100'000 + std::size_t(t * 1000 + i));
        Command cat{.argv = {"cat"}, .stdin_mode = Stdin::text, .stdin_text = input};
        cat.timeout = 20s;
        auto result = run(cat);
        if (result.timed_out || result.stdout_text != input) ++failures[std::size_t(t)];
      }
    });
  }
  // Destroying a jthread joins it. This must come before the failures are read, and it also waits
  // for the sleeper to reach its limit.
  threads.clear();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}

TEST(ProcessDetached, SurvivesInItsOwnSession) {
  pid_t pid = spawn_detached(Command{.argv = {"sleep", "30"}});
  ASSERT_GT(pid, 0);
  // Signal 0 is not delivered; the call just tells whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0);
  // A session id equal to its own pid means the child leads a new session, apart from the one of
  // this process.
  EXPECT_EQ(::getsid(pid), pid);
  EXPECT_NE(::getsid(pid), ::getsid(0));
  EXPECT_EQ(::getpgid(pid), pid);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

TEST(ProcessDetached, OutputFileIsAppendedAndStdinIsEmpty) {
  TempDir dir;
  stdfs::path log = dir.path() / "server.log";
  write_file(log, "earlier\n");
  // cat comes first on purpose: if stdin were not empty it would add to the log or never end. No
  // folder is given, so pwd prints the one this process is in.
  pid_t pid = spawn_detached(shell("cat; echo out; echo err >&2; pwd"), log);
  int status = 0;
  // The log is complete only once the child has ended, so wait before reading it.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_text(log), "earlier\nout\nerr\n" + stdfs::current_path().string() + "\n");
}

TEST(ProcessDetached, WorkingFolderAndStartFailures) {
  TempDir dir;
  stdfs::path log = dir.path() / "new.log";
  Command command{.argv = {"pwd"}, .cwd = dir.path()};
  pid_t pid = spawn_detached(command, log);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  EXPECT_EQ(read_text(log), dir.path().string() + "\n");
  // Here the log did not exist before: it is created for its owner alone, to read and write.
  EXPECT_EQ(stdfs::status(log).permissions() & stdfs::perms::all, stdfs::perms::owner_read | stdfs::perms::owner_write);

  try {
    spawn_detached(Command{.argv = {"zenip-no-such-program"}});
    // A failed start must reach the caller as an Error; a returned pid would land here.
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "zenip-no-such-program: command not found");
  }
}

}  // namespace
}  // namespace zenip::process
