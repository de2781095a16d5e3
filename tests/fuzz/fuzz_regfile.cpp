// The settings file reader on arbitrary bytes: it must never crash, a file
// it accepts is written back byte for byte, and our writes touch nothing but
// our own values: no other key's values change, and no line that regedit
// skips is lost or made.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/regfile/regfile.h"
#include "support/texttools.h"

namespace {

using namespace vantorel;

void Check(bool condition) {
  if (!condition) std::abort();
}

const std::string Ours = "HKEY_CURRENT_USER\\Software\\Tolvane\\Vantorel";

std::vector<TRegKeyValues> OthersOf(const TRegFile& file) {
  auto keys = file.Keys();
  std::erase_if(keys, [](const auto& k) { return SameAsciiText(k.Key, Ours); });
  return keys;
}

bool SameKeys(const std::vector<TRegKeyValues>& a, const std::vector<TRegKeyValues>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Key != b[i].Key || a[i].Values.size() != b[i].Values.size()) return false;
    for (std::size_t k = 0; k < a[i].Values.size(); ++k)
      if (a[i].Values[k].Name != b[i].Values[k].Name ||
          !(a[i].Values[k].Value == b[i].Values[k].Value))
        return false;
  }
  return true;
}

std::size_t SkippedLines(const TRegFile& file) {
  std::size_t n = 0;
  for (const auto& problem : file.Skipped())
    if (problem.Skipped) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TRegParseError error;
  auto file = TRegFile::Parse(bytes, &error);
  if (!file) {
    Check(error.Line >= 1 && !error.Message.empty());
    return 0;
  }
  for (const auto& problem : file->Skipped()) Check(problem.Line >= 2 && !problem.Message.empty());
  // Unchanged, it is written back as it was, and reads the same.
  const std::string again = file->Text();
  if (size > 0) Check(again == bytes);
  auto reread = TRegFile::Parse(again);
  Check(reread.has_value() && reread->Text() == again);
  Check(SameKeys(reread->Keys(), file->Keys()));

  const auto others = OthersOf(*file);
  const std::size_t skipped = SkippedLines(*file);

  // Part of the input as the stored text, whatever its bytes.
  std::string logFile(bytes.substr(0, size % 97));
  const TRegValue busy{TRegDataType::DWord, {1, 0, 0, 0}};
  const TRegValue log{TRegDataType::String, {logFile.begin(), logFile.end()}};
  Check(file->Set(Ours, "BusyAlert", busy));
  const std::string before = file->Text();
  const bool logStored = file->Set(Ours, "LogFile", log);
  // A value the file's encoding cannot carry changes nothing.
  if (!logStored) Check(file->Text() == before);

  auto saved = TRegFile::Parse(file->Text());
  Check(saved.has_value());
  // A file left with nothing but ASCII is the same in either 8-bit reading.
  const std::string text = file->Text();
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  Check(saved->Encoding() == file->Encoding() || ascii);
  Check(saved->Query(Ours, "busyalert") == busy);
  if (logStored) Check(saved->Query(Ours, "LOGFILE") == log);
  Check(SameKeys(OthersOf(*saved), others));
  Check(SkippedLines(*saved) == skipped);

  Check(saved->Remove(Ours, "BusyAlert"));
  Check(!saved->Query(Ours, "BusyAlert").has_value());
  Check(SameKeys(OthersOf(*saved), others));
  return 0;
}
