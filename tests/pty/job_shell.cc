// Runs a program as a job in the foreground of its terminal, as a shell
// with job control does, for the tests of a stop and a resume. When the job
// stops, it takes the terminal back, reports the terminal's settings as the
// job left them ("[stopped by N: canonical, echo]"), reads one line and
// resumes the job in the foreground, as fg does. Ends with the job's status.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ::signal(SIGTTOU, SIG_IGN);
  ::signal(SIGTTIN, SIG_IGN);
  ::signal(SIGTSTP, SIG_IGN);
  pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::signal(SIGTTIN, SIG_DFL);
    ::signal(SIGTSTP, SIG_DFL);
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job) return 3;
    if (!WIFSTOPPED(status)) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    struct termios settings {};
    ::tcgetattr(STDIN_FILENO, &settings);
    std::printf("\n[stopped by %d: %s, %s]\n", WSTOPSIG(status),
                (settings.c_lflag & ICANON) != 0 ? "canonical" : "single keys",
                (settings.c_lflag & ECHO) != 0 ? "echo" : "no echo");
    std::fflush(stdout);
    char line[100];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return 4;
    ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}
