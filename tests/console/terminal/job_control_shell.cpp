// A shell's job control reduced to one job, for the tests: runs a program as
// a job of its own in the foreground of this terminal, waits for it to stop,
// takes the terminal back as a shell does (its own modes, and TOSTOP, so that
// a write by the stopped job would stop it again), and then either sends a
// signal and a continue, as `kill %1` does, or gives the job the terminal
// again, as `fg` does. It says what it sees on the terminal, one line each:
//
//   job PID
//   stopped by N
//   ended by signal N | ended with status N | stopped again by N | still running
//
//   job_control_shell kill|fg SIGNAL background|foreground PROGRAM [ARGUMENT]...
//
// With "background" the job never gets the terminal, as under timeout(1).
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr auto kPatience = std::chrono::seconds(5);

void say(const std::string& line) {
  const std::string text = line + "\r\n";
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

// Waits for the job to end or stop and says which.
void reportEnd(pid_t job) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED | WNOHANG) == job) {
      if (WIFSIGNALED(status)) say("ended by signal " + std::to_string(WTERMSIG(status)));
      if (WIFEXITED(status)) say("ended with status " + std::to_string(WEXITSTATUS(status)));
      if (!WIFSTOPPED(status)) return;
      say("stopped again by " + std::to_string(WSTOPSIG(status)));
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (std::chrono::steady_clock::now() >= deadline) say("still running");
  ::kill(-job, SIGKILL);
  ::waitpid(job, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string action = argv[1];
  const int signalNumber = std::atoi(argv[2]);
  const bool foreground = std::string(argv[3]) == "foreground";
  // An interactive shell's own dispositions: it must not stop when it takes
  // the terminal back from a job.
  for (const int stop : {SIGTTOU, SIGTTIN, SIGTSTP})
    ::signal(stop, SIG_IGN);
  termios shellModes{};
  ::tcgetattr(STDIN_FILENO, &shellModes);

  const pid_t job = ::fork();
  if (job < 0) return 2;
  if (job == 0) {
    ::setpgid(0, 0);
    if (foreground) ::tcsetpgrp(STDIN_FILENO, ::getpid());
    for (const int stop : {SIGTTOU, SIGTTIN, SIGTSTP})
      ::signal(stop, SIG_DFL);
    ::execv(argv[4], argv + 4);
    ::_exit(127);
  }
  // Both sides set the group and the foreground, as a shell does, so that
  // neither can race ahead of the other.
  ::setpgid(job, job);
  if (foreground) ::tcsetpgrp(STDIN_FILENO, job);
  say("job " + std::to_string(job));

  int status = 0;
  if (::waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status)) {
    say("never stopped");
    return 1;
  }
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  termios taken = shellModes;
  taken.c_lflag |= TOSTOP;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &taken);
  say("stopped by " + std::to_string(WSTOPSIG(status)));

  if (action == "fg") {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
    ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
    // The test sends the signal once it sees the job's screen again.
  } else {
    ::kill(-job, signalNumber);
    ::kill(-job, SIGCONT);
  }
  reportEnd(job);
  if (action == "fg") {
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    say("shell");
  }
  return 0;
}
