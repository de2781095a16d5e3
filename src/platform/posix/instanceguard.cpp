// Single instance through flock on a per-user lock file. The kernel drops
// the lock when the holder dies, so a crashed copy never blocks a new one.

#include "platform/instanceguard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vantorel {
namespace {

class TFlockGuard : public IInstanceGuard {
 public:
  TFlockGuard(int fd, bool held) : Fd(fd), Held(held) {}
  ~TFlockGuard() override {
    if (Fd >= 0) close(Fd);
  }
  TFlockGuard(const TFlockGuard&) = delete;
  TFlockGuard& operator=(const TFlockGuard&) = delete;
  bool AlreadyExists() const override { return !Held; }

 private:
  int Fd;
  bool Held;
};

[[noreturn]] void Fail(const std::string& what, const std::string& path,
                       const std::string& reason) {
  throw EInstanceGuardError("Cannot use the " + what + " '" + path + "': " + reason);
}

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Nobody else may plant or hold the lock: the folder must be ours and
// writable by nobody else. st describes the folder itself.
void CheckFolder(const std::string& what, const std::string& path, const struct stat& st,
                 mode_t forbidden) {
  if (!S_ISDIR(st.st_mode)) Fail(what, path, "it is not a folder");
  if (st.st_uid != geteuid())
    Fail(what, path, "it belongs to another user (uid " + std::to_string(st.st_uid) + ")");
  if ((st.st_mode & forbidden) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    Fail(what, path, std::string("other users have access to it (mode ") + mode + ")");
  }
}

// $XDG_RUNTIME_DIR when the session has one; otherwise /tmp/<name>-<uid>,
// which we create private and then accept only as it was made.
std::string LockFolder(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    const std::string folder = runtime;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) Fail("runtime folder", folder, std::strerror(errno));
    CheckFolder("runtime folder", folder, st, S_IWGRP | S_IWOTH);
    return folder;
  }
  const std::string folder = "/tmp/" + name + "-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    Fail("lock folder", folder, std::strerror(errno));
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) Fail("lock folder", folder, std::strerror(errno));
  if (S_ISLNK(st.st_mode)) Fail("lock folder", folder, "it is a symbolic link");
  CheckFolder("lock folder", folder, st, 077);
  return folder;
}

}  // namespace

std::unique_ptr<IInstanceGuard> CreateInstanceGuard(const std::string& name) {
  if (!UsableName(name)) throw EInstanceGuardError("The instance name is not a plain file name");
  const std::string path = LockFolder(name) + "/" + name + ".lock";

  // O_NOFOLLOW: a symlink planted at the path must not redirect our
  // create to another file. O_NONBLOCK: a FIFO planted there must not hold
  // the start-up.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    const int code = errno;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) Fail("lock file", path, "it is a symbolic link");
      if (S_ISDIR(st.st_mode)) Fail("lock file", path, "it is a folder");
    }
    Fail("lock file", path, std::strerror(code));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail("lock file", path, "it is not a regular file");
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return std::make_unique<TFlockGuard>(fd, true);
  const int code = errno;
  close(fd);
  if (code != EWOULDBLOCK) Fail("lock file", path, std::strerror(code));
  return std::make_unique<TFlockGuard>(-1, false);
}

}  // namespace vantorel
