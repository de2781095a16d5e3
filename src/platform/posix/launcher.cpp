#include "platform/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vantorel {
namespace {

void WriteErrno(int fd, int error) {
  // Best effort: the parent reads EOF as success, so a lost write would only
  // hide a failure that is reported nowhere else anyway.
  ssize_t written;
  do written = write(fd, &error, sizeof error);
  while (written < 0 && errno == EINTR);
}

// Detached start by double fork: the intermediate child leaves our session
// and exits at once, so the program becomes init's child and is never left a
// zombie of ours, however long it runs. A close-on-exec pipe tells whether the
// exec succeeded. Only async-signal-safe calls run between fork and exec.
class TPosixLauncher final : public ILauncher {
 public:
  bool Launch(const std::string& executable, const TLaunchParameters& parameters) override {
    return LaunchIn({}, executable, parameters);
  }

  bool LaunchIn(const std::string& folder, const std::string& executable,
                const TLaunchParameters& parameters) override {
    // A Windows parameter string means nothing to a program here, and
    // splitting it by other rules would change what it says.
    const auto* arguments = std::get_if<TArgumentVector>(&parameters);
    if (!arguments || executable.empty()) return false;
    std::vector<std::string> words;
    words.reserve(arguments->size() + 1);
    words.push_back(executable);
    words.insert(words.end(), arguments->begin(), arguments->end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) return false;
    const pid_t child = fork();
    if (child < 0) {
      close(status[0]);
      close(status[1]);
      return false;
    }
    if (child == 0) {
      close(status[0]);
      setsid();
      const pid_t grandchild = fork();
      if (grandchild < 0) {
        WriteErrno(status[1], errno);
        _exit(1);
      }
      if (grandchild > 0) _exit(0);
      // The browser gets a plain signal state whatever the GUI set up.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      struct sigaction standard {};
      standard.sa_handler = SIG_DFL;
      for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
      const int null = open("/dev/null", O_RDONLY);
      if (null < 0 || dup2(null, STDIN_FILENO) < 0) {
        WriteErrno(status[1], errno);
        _exit(127);
      }
      if (null != STDIN_FILENO) close(null);
      // A folder that cannot be entered fails the start, as the program was
      // written to run there.
      if (!folder.empty() && chdir(folder.c_str()) != 0) {
        WriteErrno(status[1], errno);
        _exit(127);
      }
      execve(executable.c_str(), argv.data(), environ);
      WriteErrno(status[1], errno);
      _exit(127);
    }
    close(status[1]);
    int childStatus = 0;
    while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do got = read(status[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(status[0]);
    // EOF without a word: the exec closed the pipe, the program runs.
    return got == 0 && WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0;
  }
};

}  // namespace

std::unique_ptr<ILauncher> CreateLauncher() {
  return std::make_unique<TPosixLauncher>();
}

}  // namespace vantorel
