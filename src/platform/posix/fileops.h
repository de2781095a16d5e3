#pragma once
// Small file helpers of the settings store and the login entry: user files that must never be left
// half-written or block the program.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// A failure in words for the user: "cannot <what> '<path>' (<the system's
// reason>)".
std::string CannotText(const std::string& what, const std::string& path, int error);

// Creates the folder and every missing parent with the given mode (existing
// folders keep theirs). True when the path is a folder afterwards; otherwise
// failure, when given, tells which folder could not be made and the system's
// reason, in words for the user.
bool MakeFolders(const std::string& path, unsigned mode, std::string* failure = nullptr);

enum class TReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

// What tells one state of a file from another without reading it: any write
// moves its size or its times, a replacement its inode.
struct TFileStamp {
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t ModifiedNs = 0, ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at path (links followed); nullopt when it cannot be
// had or is no regular file.
std::optional<TFileStamp> StampOf(const std::string& path);

// Reads a whole regular file of at most limit bytes. A FIFO or device is
// refused without blocking on it. stamp, when given, is set to the file's
// stamp as it was before the read began.
TReadStatus ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                          TFileStamp* stamp = nullptr);

// Called with the temp file's path once it is written and synced, before it
// replaces the target; returning false abandons the replacement.
using TBeforeReplace = std::function<bool(const std::string& tempPath)>;

// Replaces path with text: temp file in the same folder, fsync, rename, fsync
// of the folder. A symbolic link at path is kept and its target replaced. An
// existing file keeps its mode; a new one gets newMode. On any failure the old
// file is untouched, the temp file removed, and false returned; failure, when
// given, then names the file and the system's reason (a read-only file
// system, a full disk, no permission).
bool ReplaceFile(const std::string& path, const std::string& text, unsigned newMode,
                 const TBeforeReplace& beforeReplace = {}, std::string* failure = nullptr);

// Removes the temp files that ReplaceFile(path) leaves when its writer dies
// before the rename: regular files named ".<name>.XXXXXX" beside the file it
// replaces, owned by this user and not modified for at least maxAge (a live
// writer's file is younger). Other files, links and folders are left alone.
void RemoveStaleTempFiles(const std::string& path, std::chrono::seconds maxAge);

}  // namespace vantorel
