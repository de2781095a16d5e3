// The settings file reader on arbitrary text: it must never crash, and a file
// it accepts must survive a save with every other line intact.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/regfile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantorel;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TRegParseError error;
  auto file = TRegFile::Parse(text, &error);
  if (!file) {
    Check(error.Line >= 1 && !error.Message.empty());
    return 0;
  }
  // Written back unchanged, it reads the same.
  const std::string again = file->Text();
  auto reread = TRegFile::Parse(again);
  Check(reread.has_value() && reread->Text() == again);

  const std::string key = "HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel";
  const std::string other = "HKEY_CURRENT_USER\\Software\\Other";
  auto before = file->Query(other, "Colour");

  // Use part of the input as the stored text, whatever its bytes.
  std::string logFile(text.substr(0, size % 97));
  TRegValue busy{TRegDataType::DWord, {1, 0, 0, 0}};
  TRegValue log{TRegDataType::String, {logFile.begin(), logFile.end()}};
  Check(file->Set(key, "BusyAlert", busy));
  Check(file->Set(key, "LogFile", log));

  auto saved = TRegFile::Parse(file->Text());
  Check(saved.has_value());
  auto readBusy = saved->Query(key, "busyalert");
  Check(readBusy && readBusy->Type == busy.Type && readBusy->Data == busy.Data);
  auto readLog = saved->Query(key, "LOGFILE");
  Check(readLog && readLog->Type == log.Type && readLog->Data == log.Data);
  auto after = saved->Query(other, "Colour");
  Check(before.has_value() == after.has_value());
  if (before) Check(before->Type == after->Type && before->Data == after->Data);

  Check(saved->Remove(key, "BusyAlert"));
  Check(!saved->Query(key, "BusyAlert").has_value());
  return 0;
}
