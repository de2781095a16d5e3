#pragma once
// The event log: a plain-text file with a header and one line per event,
// opened, written and closed for every entry.

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/base/logfile.h"

namespace vantorel {

// A failure of a file operation, with the operating system's error code.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(int errorCode, const std::string& message);
  int ErrorCode() const;

 private:
  int Code;
};

// Longest path accepted, in characters; longer ones fail as "not found"
// before anything touches the disk.
inline constexpr size_t MaxLogPathLength = 259;

// Appends "<date> <time>  <eventText>" CR LF to logFile, first writing the
// header when the file does not exist yet. Nothing happens for an empty
// logFile. Raises EInOutError on any failure, after closing the file; a
// path that holds anything but a regular file is refused before any write.
void WriteLog(ILogFileService& files, const std::string& logFile, const std::string& eventText,
              std::chrono::system_clock::time_point now);

// The date and time part of an entry: the user's short date, a space and
// the long time (platform/base/datetimetext.h); the date alone at exactly
// local midnight. Converted to the system's 8-bit text, '?' standing for
// what it lacks.
std::string FormatLogTime(std::chrono::system_clock::time_point now);

}  // namespace vantorel
