// Runs whole programs for the benchmark: wall time of two commands in
// alternation, the peak resident memory of one (usage: with the pages it
// faulted in), and what a page faulted in anew costs on this machine.
//
//   bench_runner time PAIRS WARMUP COMMAND_A :: COMMAND_B
//   bench_runner rss COMMAND
//   bench_runner usage COMMAND      (prints: peak KiB, pages faulted in)
//   bench_runner page-cost
//
// A command is `[stdin=FILE] [rm=FILE]... [status=N] PROGRAM [ARGUMENT]...`,
// run in the current directory with standard input from FILE (or
// /dev/null) and its output thrown away; each rm= file is removed before
// every run, outside the timing, so that every run writes new files. A run
// must end with status N (0 unless given): a dry run of a layer that no
// street file holds ends with 1, as it should.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string input = "/dev/null";
  std::vector<std::string> removals;
  int status = 0;           // the exit status every run must end with
  std::vector<char*> argv;  // ends with a null pointer
};

[[noreturn]] void Fail(const char* what, const char* detail = "") {
  std::fprintf(stderr, "bench_runner: %s%s\n", what, detail);
  std::exit(2);
}

// Parses argv[from, to) into a command.
Command ParseCommand(char** argv, int from, int to) {
  Command command;
  int i = from;
  for (; i < to; ++i) {
    if (std::strncmp(argv[i], "stdin=", 6) == 0) {
      command.input = argv[i] + 6;
    } else if (std::strncmp(argv[i], "rm=", 3) == 0) {
      command.removals.emplace_back(argv[i] + 3);
    } else if (std::strncmp(argv[i], "status=", 7) == 0) {
      command.status = std::atoi(argv[i] + 7);
    } else {
      break;
    }
  }
  if (i == to) Fail("a command without a program");
  for (; i < to; ++i) command.argv.push_back(argv[i]);
  command.argv.push_back(nullptr);
  return command;
}

void Prepare(const Command& command) {
  for (const std::string& name : command.removals) ::unlink(name.c_str());
}

void CheckStatus(const Command& command, int status) {
  if (!WIFEXITED(status) || WEXITSTATUS(status) != command.status) Fail("the run failed: ", command.argv[0]);
}

double Now() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run, timed from the spawn to the end of the wait, in seconds.
double TimedRun(const Command& command) {
  Prepare(command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, command.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  double start = Now();
  pid_t pid;
  if (posix_spawnp(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ) != 0) {
    Fail("cannot start ", command.argv[0]);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) Fail("wait failed");
  double elapsed = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  CheckStatus(command, status);
  return elapsed;
}

// The resource use of one run: its peak resident memory (KiB) and its
// minor page faults. A forked child starts with a copy of only this
// runner's private pages, which stay far below any program's own, so the
// figures are the program's.
struct rusage RunUsage(const Command& command) {
  Prepare(command);
  pid_t pid = ::fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    int in = ::open(command.input.c_str(), O_RDONLY);
    int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execvp(command.argv[0], command.argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (::wait4(pid, &status, 0, &usage) != pid) Fail("wait failed");
  CheckStatus(command, status);
  return usage;
}

// Microseconds to fault in one page of fresh anonymous memory, the median
// of nine runs over 1024 pages: what a program pays for each page it uses
// beyond another's.
double FreshPageMicroseconds() {
  constexpr std::size_t kPages = 1024;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<double> costs;
  for (int run = 0; run < 9; ++run) {
    timespec start{}, end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    void* mapped = ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) Fail("mmap failed");
    volatile char* bytes = static_cast<char*>(mapped);
    for (std::size_t i = 0; i < kPages; ++i) bytes[i * page] = 1;
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    ::munmap(mapped, kPages * page);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    costs.push_back(seconds * 1e6 / kPages);
  }
  std::sort(costs.begin(), costs.end());
  return costs[costs.size() / 2];
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  double at = q * static_cast<double>(values.size() - 1);
  std::size_t low = static_cast<std::size_t>(at);
  std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

int TimePairs(int argc, char** argv) {
  if (argc < 7) Fail("usage: bench_runner time PAIRS WARMUP COMMAND_A :: COMMAND_B");
  int pairs = std::atoi(argv[2]);
  int warmup = std::atoi(argv[3]);
  int split = 4;
  while (split < argc && std::strcmp(argv[split], "::") != 0) ++split;
  if (split == argc || pairs < 1 || warmup < 0)
    Fail("usage: bench_runner time PAIRS WARMUP COMMAND_A :: COMMAND_B");
  Command a = ParseCommand(argv, 4, split);
  Command b = ParseCommand(argv, split + 1, argc);
  for (int i = 0; i < warmup; ++i) {
    TimedRun(a);
    TimedRun(b);
  }
  std::vector<double> timesA, timesB, ratios;
  for (int i = 0; i < pairs; ++i) {
    // Alternate which of the two goes first, so neither always follows the other.
    double ta, tb;
    if (i % 2 == 0) {
      ta = TimedRun(a);
      tb = TimedRun(b);
    } else {
      tb = TimedRun(b);
      ta = TimedRun(a);
    }
    timesA.push_back(ta);
    timesB.push_back(tb);
    ratios.push_back(ta / tb);
  }
  std::printf("pairs %d\n", pairs);
  std::printf("a_median_us %.0f\n", Quantile(timesA, 0.5) * 1e6);
  std::printf("b_median_us %.0f\n", Quantile(timesB, 0.5) * 1e6);
  std::printf("ratio_median %.3f\n", Quantile(ratios, 0.5));
  std::printf("ratio_q1 %.3f\n", Quantile(ratios, 0.25));
  std::printf("ratio_q3 %.3f\n", Quantile(ratios, 0.75));
  std::printf("ratio_min %.3f\n", Quantile(ratios, 0.0));
  std::printf("ratio_max %.3f\n", Quantile(ratios, 1.0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "time") == 0) return TimePairs(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "rss") == 0) {
    std::printf("%ld\n", RunUsage(ParseCommand(argv, 2, argc)).ru_maxrss);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "usage") == 0) {
    const struct rusage usage = RunUsage(ParseCommand(argv, 2, argc));
    std::printf("%ld %ld\n", usage.ru_maxrss, usage.ru_minflt);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "page-cost") == 0) {
    std::printf("%.2f\n", FreshPageMicroseconds());
    return 0;
  }
  Fail("usage: bench_runner time PAIRS WARMUP COMMAND_A :: COMMAND_B | bench_runner rss COMMAND | "
       "bench_runner usage COMMAND | bench_runner page-cost");
}
