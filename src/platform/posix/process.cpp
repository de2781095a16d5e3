#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace vantorel {

std::string ExecutablePath() {
  // readlink does not say whether it truncated, so grow until the answer
  // leaves room to spare.
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0)
      throw std::system_error(errno, std::generic_category(),
                              "Can't get the path of the running program");
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace vantorel
