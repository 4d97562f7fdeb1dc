/*
 * Runs one child process to its end and hands back its exit status with its two output streams
 * gathered apart. The child side of the fork wires up its descriptors, limits and environment
 * before it becomes the program; the parent feeds input and drains both outputs in one poll loop,
 * then reaps the child. The path functions let an environment variable override the path built in.
 */
#include "streetmap/command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace street_test {

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, const CommandOptions& options) {
  int toChild[2], outPipe[2], errPipe[2];
  if (pipe(toChild) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    if (options.standardOutput.empty()) {
      dup2(outPipe[1], STDOUT_FILENO);
    } else {
      // Opened before the chdir below, so a relative path counts from the caller's directory, not
      // from the child's.
      int out = open(options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (out < 0) _exit(125);
      dup2(out, STDOUT_FILENO);
      close(out);
    }
    dup2(errPipe[1], STDERR_FILENO);
    // The child must drop its own copy of toChild[1] too, or its standard input would never reach
    // end of file.
    for (int fd : {toChild[0], toChild[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // An ignored signal stays ignored across fork and exec, and the parent ignores SIGPIPE from
    // its first call on.
    signal(SIGPIPE, SIG_DFL);
    if (options.fileSizeLimit >= 0) {
      // With the signal ignored, a write past the limit fails with EFBIG instead of killing the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    for (const std::string& setting : options.environment) putenv(const_cast<char*>(setting.c_str()));
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held the write ends, its reads would never see end of file.
  close(toChild[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  signal(SIGPIPE, SIG_IGN);

  CommandResult result;
  std::size_t written = 0;
  int inFd = toChild[1];
  if (options.input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a large input could hang both sides: the child stuck on a full output
    // pipe, the parent not reading it.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int outFd = outPipe[0], errFd = errPipe[0];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.deadlineSeconds);
  char buffer[65536];
  while (outFd >= 0 || errFd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    pollfd fds[3];
    int count = 0;
    if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
    if (poll(fds, count, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      // Hang-ups and errors count as ready too; the read or write below then finds the end and
      // closes the descriptor.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t put = write(inFd, options.input.data() + written, options.input.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        if ((put < 0 && errno != EAGAIN) || written >= options.input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == outFd ? result.out : result.err;
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  for (int fd : {inFd, outFd, errFd}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed at the deadline by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {

std::string FromEnvironment(const char* variable, const char* builtIn) {
  const char* value = std::getenv(variable);
  // A variable set to an empty string still wins over the built-in path.
  return value != nullptr ? value : builtIn;
}

}  // namespace

std::string StreetmapPath() { return FromEnvironment("STREETMAP", STREET_STREETMAP); }
std::string MapgenPath() { return FromEnvironment("MAPGEN", STREET_MAPGEN); }
std::string MapdumpPath() { return FromEnvironment("MAPDUMP", STREET_MAPDUMP); }
std::string ExamplesPath() { return FromEnvironment("STREET_EXAMPLES", STREET_EXAMPLES); }

}  // namespace street_test
