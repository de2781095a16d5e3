#pragma once
// Opening the event log for one entry. The log must be a regular file: a
// FIFO or device at its path would hold or swallow the program's writes.
#include <cstdio>
#include <memory>
#include <string>

namespace vantorel {

struct TOpenedLogFile {
  std::FILE* File = nullptr;  // for appending; null on failure
  bool Created = false;       // made by this open, so it owes the header
  bool Existed = false;       // something was at path already
  int ErrorCode = 0;          // the C library's code (errno) when File is
                              // null; Windows errors are mapped to it
  bool NotRegular = false;    // something other than a regular file is
                              // there (ErrorCode EINVAL)
  std::string NowhereLink;    // where a symbolic link at path points when
                              // that is nowhere (ErrorCode ENOENT)
};

class ILogFileService {
 public:
  virtual ~ILogFileService() = default;
  // Creates the file when nothing is at path (exclusively, so two writers
  // never both write a header), or else opens the regular file there for
  // appending. Never waits on what is at path.
  virtual TOpenedLogFile OpenForAppend(const std::string& path) = 0;
};

std::unique_ptr<ILogFileService> CreateLogFileService();

}  // namespace vantorel
