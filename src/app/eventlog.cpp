#include "app/eventlog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/base/datetimetext.h"
#include "platform/base/systemtext.h"
#include "support/codec.h"
#include "support/fixedtexts.h"

namespace vantorel {

EInOutError::EInOutError(int errorCode, const std::string& message)
    : std::runtime_error(message), Code(errorCode) {}

int EInOutError::ErrorCode() const {
  return Code;
}

namespace {

// In UTF-16 units, as Windows counts a path's length: the system's 8-bit
// text may take several bytes for one character (UTF-8 on Linux, and in
// the Windows program, whose code page is UTF-8).
size_t CharacterCount(const std::string& text) {
  return AnsiToWide(text).size();
}

[[noreturn]] void Fail(int code, const std::string& action, const std::string& logFile,
                       const std::string& reason) {
  throw EInOutError(code, "Cannot " + action + " the log file '" + logFile + "': " + reason);
}

int ErrnoOr(int fallback) {
  return errno != 0 ? errno : fallback;
}

}  // namespace

std::string FormatLogTime(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(now);
  const auto millis = duration_cast<milliseconds>(now - seconds).count();
  const std::time_t t = system_clock::to_time_t(seconds);
  // The log is written on the GUI thread only, so localtime's shared
  // buffer is safe; copy it at once.
  const std::tm* shared = std::localtime(&t);
  if (shared == nullptr) return std::string();
  const std::tm local = *shared;

  std::u16string text = ShortDateText(local);
  if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0 || millis != 0) {
    text += u' ';
    text += LongTimeText(local);
  }
  return WideToAnsi(text);
}

void WriteLog(ILogFileService& files, const std::string& logFile, const std::string& eventText,
              std::chrono::system_clock::time_point now) {
  if (logFile.empty()) return;
  if (CharacterCount(logFile) > MaxLogPathLength) {
    Fail(ENOENT, "open", logFile, "the path is longer than 259 characters");
  }
  if (logFile.find('\0') != std::string::npos) {
    Fail(ENOENT, "open", logFile, "the path holds a NUL character");
  }

  // Exclusive creation tells, without a race, whether this write made the
  // file and so owes it the header. Both ways append, so entries from
  // several writers never overwrite each other.
  const TOpenedLogFile opened = files.OpenForAppend(logFile);
  std::FILE* file = opened.File;
  const bool created = opened.Created;
  if (file == nullptr) {
    const int code = opened.ErrorCode != 0 ? opened.ErrorCode : EIO;
    if (opened.NotRegular) Fail(code, "open", logFile, "it is not a regular file");
    if (!opened.NowhereLink.empty())
      Fail(code, "open", logFile,
           "it is a symbolic link that points nowhere (to '" + opened.NowhereLink +
               "'); create the file it names or mend the link");
    Fail(code, opened.Existed ? "open" : "create", logFile, std::strerror(code));
  }

  std::string text;
  if (created) {
    text += DecodeText(ProductTitle);
    text += "\r\n";
    text += DecodeText(InfoText1);
    text += "\r\n\r\n";
  }
  text += FormatLogTime(now);
  text += "  ";
  text += eventText;
  text += "\r\n";

  // The first failure is the one reported; the file is closed on every path.
  int code = 0;
  const char* action = nullptr;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    code = ErrnoOr(EIO);
    action = "write";
  }
  errno = 0;
  if (std::fflush(file) != 0 && code == 0) {
    code = ErrnoOr(EIO);
    action = "write";
  }
  errno = 0;
  if (std::fclose(file) != 0 && code == 0) {
    code = ErrnoOr(EIO);
    action = "close";
  }
  if (code != 0) Fail(code, action, logFile, std::strerror(code));
}

}  // namespace vantorel
