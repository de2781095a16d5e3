#include "platform/posix/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vantorel {

std::string CannotText(const std::string& what, const std::string& path, int error) {
  return "cannot " + what + " '" + path + "' (" + std::strerror(error) + ")";
}

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a write must replace: the final target of a symbolic link, so a
// settings file kept in a dotfiles folder stays linked.
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  // A link whose target does not resolve is returned as it stands, so the rename then replaces the
  // link itself.
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// mkostemp fills the six X with these.
constexpr std::string_view TempSuffixChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TempPrefix(const std::string& base) {
  return "." + base + ".";
}

// write may take only part of the text, so the loop advances by what was accepted and retries
// after a signal.
bool WriteAll(int fd, const std::string& text) {
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t done = ::write(fd, next, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += done;
    left -= static_cast<std::size_t>(done);
  }
  return true;
}

void Tell(std::string* failure, const std::string& what, const std::string& path, int error) {
  if (failure) *failure = CannotText(what, path, error);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is already done; a failed folder sync cannot undo it.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

bool MakeFolders(const std::string& path, unsigned mode, std::string* failure) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  std::string parent = ParentOf(path);
  if (parent != path && !MakeFolders(parent, mode, failure)) return false;
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
  const int error = errno;
  // Someone else may have made it meanwhile.
  if (error == EEXIST && IsFolder(path)) return true;
  // A file where the folder belongs is the cause the user can see.
  Tell(failure, "create the folder", path, error == EEXIST ? ENOTDIR : error);
  return false;
}

namespace {

TFileStamp Stamp(const struct stat& info) {
  auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
          static_cast<uint64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

}  // namespace

std::optional<TFileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return Stamp(info);
}

TReadStatus ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                          TFileStamp* stamp) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? TReadStatus::Missing : TReadStatus::Failed;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return TReadStatus::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return TReadStatus::NotRegular;
  }
  if (stamp) *stamp = Stamp(info);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return TReadStatus::Failed;
    }
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > limit) {
      ::close(fd);
      text.clear();
      return TReadStatus::TooLarge;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return TReadStatus::Ok;
}

bool ReplaceFile(const std::string& path, const std::string& text, unsigned newMode,
                 const TBeforeReplace& beforeReplace, std::string* failure) {
  const std::string target = WriteTarget(path);
  const std::string folder = ParentOf(target);
  const std::string base = target.substr(target.find_last_of('/') + 1);
  if (base.empty()) {
    Tell(failure, "write", path, EISDIR);
    return false;
  }

  mode_t mode = static_cast<mode_t>(newMode);
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      Tell(failure, "write", target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
      return false;
    }
    mode = old.st_mode & 07777;
  }

  // The temp file is ours, not the user's: a failure names the file it
  // was to replace.
  std::string temp = folder + "/" + TempPrefix(base) + "XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Tell(failure, "write", target, errno);
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  // close can report a deferred write error (NFS, quota).
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && beforeReplace) {
    ok = beforeReplace(temp);
    if (!ok) error = EIO;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Tell(failure, "write", target, error != 0 ? error : EIO);
    return false;
  }
  SyncFolder(folder);
  return true;
}

void RemoveStaleTempFiles(const std::string& path, std::chrono::seconds maxAge) {
  const std::string target = WriteTarget(path);
  const std::string folder = ParentOf(target);
  const std::string prefix = TempPrefix(target.substr(target.find_last_of('/') + 1));
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // For "conf" the prefix is ".conf.", so only 12-character names such as ".conf.aB3xY9" match.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix ||
        name.substr(prefix.size()).find_first_not_of(TempSuffixChars) != std::string_view::npos)
      continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    const auto modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    // A young temporary may belong to a write still under way.
    if (now - modified < maxAge) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace vantorel
