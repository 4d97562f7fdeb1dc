#include "support/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/select.h>
#include <sys/time.h>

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
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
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
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunProgram(const std::string& program, const std::filesystem::path& directory,
                     const std::string& input, const RunOptions& options) {
  int toChild[2], fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.inputFile.empty()) {
      ::dup2(toChild[0], STDIN_FILENO);
    } else {
      int in = ::open(options.inputFile.c_str(), O_RDONLY);
      if (in < 0) ::_exit(125);
      ::dup2(in, STDIN_FILENO);
      ::close(in);
    }
    ::dup2(fromChild[1], STDOUT_FILENO);
    ::dup2(fromChild[1], STDERR_FILENO);
    ::close(toChild[0]);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::close(fromChild[1]);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (options.fileSizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  ::signal(SIGPIPE, SIG_IGN);

  // Feed the input and gather the output together, so that neither side
  // can block the other.
  RunResult result;
  std::size_t written = 0;
  int inFd = toChild[1];
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.deadlineSeconds);
  auto killAtDeadline = [&]() {
    if (std::chrono::steady_clock::now() < deadline) return false;
    ::kill(pid, SIGKILL);
    result.timedOut = true;
    return true;
  };
  for (;;) {
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(fromChild[0], &readable);
    int maxFd = fromChild[0];
    if (inFd >= 0) {
      FD_SET(inFd, &writable);
      maxFd = std::max(maxFd, inFd);
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    struct timeval wait;
    wait.tv_sec = left.count() > 0 ? static_cast<time_t>(left.count() / 1000000) : 0;
    wait.tv_usec = left.count() > 0 ? static_cast<suseconds_t>(left.count() % 1000000) : 0;
    const int ready = ::select(maxFd + 1, &readable, &writable, nullptr, &wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      if (killAtDeadline()) break;
      continue;
    }
    if (inFd >= 0 && FD_ISSET(inFd, &writable)) {
      ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 && errno != EAGAIN) written = input.size();
      if (written >= input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    if (FD_ISSET(fromChild[0], &readable)) {
      ssize_t got = ::read(fromChild[0], buffer, sizeof buffer);
      if (got <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (inFd >= 0) ::close(inFd);
  ::close(fromChild[0]);
  // A program that closed its output may still run: it gets until the
  // deadline too.
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (killAtDeadline()) {
      ::waitpid(pid, &status, 0);
      break;
    }
    ::usleep(2000);
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {

// Paths the build gives the test programs; the environment may override them.
struct BuiltInPath {
  const char* variable;
  const char* path;
};
const BuiltInPath kBuiltInPaths[] = {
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
  if (const char* value = std::getenv(variable)) return value;
  for (const BuiltInPath& entry : kBuiltInPaths) {
    if (entry.variable != nullptr && std::string(entry.variable) == variable) return entry.path;
  }
  throw std::runtime_error(std::string("no path known for ") + variable);
}

std::string RandomAnswers(std::mt19937& random, const std::vector<std::vector<std::string>>& choices) {
  std::string input;
  for (const std::vector<std::string>& names : choices) {
    if (random() % 3 != 0) {
      input += names[random() % names.size()];
    } else {
      for (int n = static_cast<int>(random() % 120); n > 0; --n) {
        char c = static_cast<char>(random() % 256);
        input += c == '/' ? 'x' : c;
      }
    }
    input += random() % 4 == 0 ? "\r\n" : "\n";
  }
  input += "yYn"[random() % 3];
  return input;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

}  // namespace street_test
