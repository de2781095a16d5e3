// The event log's open for one entry: exclusive create, else the existing
// regular file, without blocking on anything else.
#include "platform/base/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantorel {
namespace {

TOpenedLogFile OpenRegularForAppend(const std::string& path) {
  TOpenedLogFile result;
  // O_NONBLOCK: opening a FIFO for writing would wait for a reader, and a
  // device may wait for its line; the type is checked on what was opened,
  // so a rename in between cannot slip a FIFO past the check.
  constexpr int Flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(path.c_str(), Flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    result.Created = true;
  } else if (errno == EEXIST) {
    result.Existed = true;
    fd = ::open(path.c_str(), Flags);
  }
  if (fd < 0) {
    result.ErrorCode = errno;
    // A FIFO without a reader fails the open (ENXIO) rather than blocking;
    // the user is told what is wrong with the path, not that code.
    struct stat info {};
    if (result.Existed && result.ErrorCode != EISDIR && ::stat(path.c_str(), &info) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      result.NotRegular = true;
      result.ErrorCode = EINVAL;
    }
    // A link that points nowhere stops the exclusive create and then reads
    // as "no such file", which the user, seeing the link, cannot make sense of.
    if (result.Existed && result.ErrorCode == ENOENT && ::lstat(path.c_str(), &info) == 0 &&
        S_ISLNK(info.st_mode)) {
      char target[4096];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
      if (n > 0) result.NowhereLink.assign(target, static_cast<std::size_t>(n));
    }
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.ErrorCode = EINVAL;
    result.NotRegular = true;
    ::close(fd);
    return result;
  }
  // Writes to the file itself may block like any file write.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    result.ErrorCode = errno;
    ::close(fd);
    return result;
  }
  result.File = ::fdopen(fd, "ab");
  if (result.File == nullptr) {
    result.ErrorCode = errno;
    ::close(fd);
  }
  return result;
}

class TPosixLogFileService : public ILogFileService {
 public:
  TOpenedLogFile OpenForAppend(const std::string& path) override {
    return OpenRegularForAppend(path);
  }
};

}  // namespace

std::unique_ptr<ILogFileService> CreateLogFileService() {
  return std::make_unique<TPosixLogFileService>();
}

}  // namespace vantorel
