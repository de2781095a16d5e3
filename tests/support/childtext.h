#pragma once
// What only another user, or a process under other limits, meets: runs body
// in a child process and gives the text it returned. prepare runs first in
// the child (giving up root, setting a limit) and returns false when it
// could not. Linux only.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace vantorel::testfixture {

// The superuser writes through permission bits: a test of a place the user
// may not write to runs as nobody. True when that is done, or not needed.
inline bool GiveUpRoot() {
  return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
}

inline std::string TextFromChild(const std::function<bool()>& prepare,
                                 const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    ADD_FAILURE() << "no pipe for the child";
    return {};
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "no child process";
    ::close(channel[0]);
    ::close(channel[1]);
    return {};
  }
  if (child == 0) {
    ::close(channel[0]);
    if (!prepare()) ::_exit(10);
    const std::string text = body();
    const bool sent =
        ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 11);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child ended with status " << status << " (10: prepare failed, 11: no write)";
  return text;
}

}  // namespace vantorel::testfixture
