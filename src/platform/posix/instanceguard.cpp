// Single instance through flock on a per-user lock file. The kernel drops
// the lock when the holder dies, so a crashed copy never blocks a new one.

#include "platform/instanceguard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

bool UsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// A folder only we can enter: ours, not a symlink, no access for others.
bool PrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR when the session has one; otherwise /tmp/<name>-<uid>,
// which must be a private folder of ours so that nobody else can plant or
// hold the lock.
std::string LockFolder(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  std::string folder = "/tmp/" + name + "-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return PrivateFolder(folder) ? folder : std::string();
}

}  // namespace

std::unique_ptr<IInstanceGuard> CreateInstanceGuard(const std::string& name) {
  if (!UsableName(name)) return nullptr;
  const std::string folder = LockFolder(name);
  if (folder.empty()) return nullptr;
  const std::string path = folder + "/" + name + ".lock";

  // O_NOFOLLOW: a symlink planted at the path must not redirect our
  // create to another file.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return std::make_unique<TFlockGuard>(fd, true);
  const bool busy = errno == EWOULDBLOCK;
  close(fd);
  if (!busy) return nullptr;
  return std::make_unique<TFlockGuard>(-1, false);
}

}  // namespace vantorel
