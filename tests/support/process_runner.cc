/*
 * Runs a program as a child process in a chosen directory, feeds its standard input and collects
 * its output and exit status under a deadline. RunCommand makes the pipes and forks; StartChild
 * turns the child into the program, while the parent serves the pipes with poll and then reaps the
 * child. Around this stand a scratch directory that lives as long as its object, a lookup for
 * program paths, and makers of random answers and raw bytes.
 */
#include "support/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace street_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "streettest.XXXXXX").string();
  // mkdtemp replaces the X's inside `pattern` itself, so the string holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form does not throw for file system errors, which would end the process from a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + name);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream bytes;
  // A file that does not open gives an empty string, the same as an empty file.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The child's side, after the fork: its standard streams, directory,
// limits and environment, then the program; exits 125 (a file that does
// not open), 126 (the directory) or 127 (the program) when it cannot.
[[noreturn]] void StartChild(const std::string& program, std::vector<char*>& argv,
                             const std::filesystem::path& directory, const CommandOptions& options, int inFd,
                             int outFd, int errFd) {
  // The files are opened before chdir, so relative names count from the caller's directory,
  // whereas a relative `program` is looked up from the new one.
  if (options.inputFile.empty()) {
    ::dup2(inFd, STDIN_FILENO);
  } else {
    const int in = ::open(options.inputFile.c_str(), O_RDONLY);
    if (in < 0) ::_exit(125);
    ::dup2(in, STDIN_FILENO);
    ::close(in);
  }
  if (options.standardOutput.empty()) {
    ::dup2(outFd, STDOUT_FILENO);
  } else {
    const int out = ::open(options.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) ::_exit(125);
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
  }
  ::dup2(options.mergeErrors ? outFd : errFd, STDERR_FILENO);
  // Spare copies must go, or the program would hold pipe ends open besides its standard streams;
  // the test spares a pipe end already numbered 0 to 2.
  for (int fd : {inFd, outFd, errFd}) {
    if (fd > STDERR_FILENO) ::close(fd);
  }
  // Ignored signals stay ignored across exec, and RunCommand ignores SIGPIPE in the parent, so the
  // child restores the default for its program.
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  ::signal(SIGPIPE, SIG_DFL);
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the program.
  if (options.fileSizeLimit >= 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // putenv keeps the pointer and makes no copy; the strings in `options` last until execv. Each
  // setting has the form NAME=value.
  for (const std::string& setting : options.environment) ::putenv(const_cast<char*>(setting.c_str()));
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, const CommandOptions& options) {
  int toChild[2], outPipe[2], errPipe[2];
  if (::pipe(toChild) != 0 || ::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must not change after this; execv needs the null at the
  // end.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // If the child kept the write end of its own input, it would never see the end of that input.
    for (int fd : {toChild[1], outPipe[0], errPipe[0]}) ::close(fd);
    StartChild(program, argv, directory, options, toChild[0], outPipe[1], errPipe[1]);
  }
  // The parent drops the child's ends, so its reads reach end of file once no process holds them
  // for writing.
  for (int fd : {toChild[0], outPipe[1], errPipe[1]}) ::close(fd);
  ::signal(SIGPIPE, SIG_IGN);

  // Feed the input and gather the output together, so that neither side
  // can block the other.
  CommandResult result;
  std::size_t written = 0;
  int inFd = toChild[1];
  // No input means immediate end of file. Otherwise the pipe is made non-blocking, because poll
  // promises room for some bytes, not for the whole rest.
  if (options.input.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int outFd = outPipe[0], errFd = errPipe[0];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.deadlineSeconds);
  auto killAtDeadline = [&]() {
    if (std::chrono::steady_clock::now() < deadline) return false;
    ::kill(pid, SIGKILL);
    result.timedOut = true;
    return true;
  };
  char buffer[65536];
  // Ends when both outputs are closed, even with input still unwritten. With mergeErrors the error
  // pipe reaches its end early and stays empty.
  while (outFd >= 0 || errFd >= 0) {
    if (killAtDeadline()) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fds[3];
    nfds_t count = 0;
    if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
    // At least 1 ms, since a negative timeout would make poll wait without end.
    if (::poll(fds, count, static_cast<int>(std::max<int64_t>(left.count(), 1))) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // Hang-ups and errors count as well: the read or write below then reports them and the
      // descriptor is closed.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t put = ::write(inFd, options.input.data() + written, options.input.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        // A full pipe (EAGAIN) is tried again later; any other failure, such as a child that
        // stopped reading, ends the feeding. Closing after the last byte gives the child its end
        // of file.
        if ((put < 0 && errno != EAGAIN) || written >= options.input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == outFd ? result.out : result.err;
      if (got > 0) {
        sink.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  for (int fd : {inFd, outFd, errFd}) {
    if (fd >= 0) ::close(fd);
  }
  // A program that closed its output may still run: it gets until the
  // deadline too.
  int status = 0;
  // Polls every 2 ms, as a blocking waitpid could outlast the deadline. After a kill the blocking
  // wait collects the child, so no zombie remains.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (killAtDeadline()) {
      ::waitpid(pid, &status, 0);
      break;
    }
    ::usleep(2000);
  }
  // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137, as shells report it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

CommandResult RunProgram(const std::string& program, const std::filesystem::path& directory,
                         const std::string& input, CommandOptions options) {
  // These two replace whatever the caller set, so messages from both streams arrive in `out`.
  options.input = input;
  options.mergeErrors = true;
  return RunCommand(program, {}, directory, options);
}

namespace {

// Paths the build gives the test programs; the environment may override them.
struct BuiltInPath {
  const char* variable;
  const char* path;
};
// The null entry keeps the array from being empty when no path is defined; the lookup skips it.
const BuiltInPath kBuiltInPaths[] = {
#ifdef STREET_STREETMAP
    {"STREETMAP", STREET_STREETMAP},
#endif
#ifdef STREET_MAPGEN
    {"MAPGEN", STREET_MAPGEN},
#endif
#ifdef STREET_MAPDUMP
    {"MAPDUMP", STREET_MAPDUMP},
#endif
#ifdef STREET_CONSOLE_PROBE
    {"CONSOLE_PROBE", STREET_CONSOLE_PROBE},
#endif
#ifdef STREET_EXAMPLES
    {"STREET_EXAMPLES", STREET_EXAMPLES},
#endif
#ifdef STREET_TEST_DATA
    {"STREET_TEST_DATA", STREET_TEST_DATA},
#endif
    {nullptr, nullptr},
};

}  // namespace

std::string ProgramPath(const char* variable) {
  // A variable that is set wins even when its value is empty.
  if (const char* value = std::getenv(variable)) return value;
  for (const BuiltInPath& entry : kBuiltInPaths) {
    if (entry.variable != nullptr && std::string(entry.variable) == variable) return entry.path;
  }
  throw std::runtime_error(std::string("no path known for ") + variable);
}

std::string RandomAnswers(std::mt19937& random, const std::vector<std::vector<std::string>>& choices) {
  std::string input;
  for (const std::vector<std::string>& names : choices) {
    // Two times in three a listed name, so each list needs at least one; otherwise 0 to 119 random
    // bytes, which may include line ends and so make several answers.
    if (random() % 3 != 0) {
      input += names[random() % names.size()];
    } else {
      for (int n = static_cast<int>(random() % 120); n > 0; --n) {
        char c = static_cast<char>(random() % 256);
        // Without a slash, a random answer cannot lead into another directory.
        input += c == '/' ? 'x' : c;
      }
    }
    input += random() % 4 == 0 ? "\r\n" : "\n";
  }
  // The last answer is one letter without a line end.
  input += "yYn"[random() % 3];
  return input;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // Keeps the low 8 bits, so 0xFF fits and a 0 is stored like any other byte.
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

}  // namespace street_test
