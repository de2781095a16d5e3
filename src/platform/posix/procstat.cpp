#include "platform/posix/procstat.h"

namespace vantorel {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads an unsigned decimal at pos; false on no digits or overflow.
bool ReadNumber(std::string_view line, size_t& pos, uint64_t& value) {
  if (pos >= line.size() || !IsDigit(line[pos])) return false;
  // Nineteen digits always fit in 64 bits; only longer numbers need the
  // check, which costs a division per digit.
  constexpr size_t SafeDigits = 19;
  const size_t start = pos;
  uint64_t v = 0;
  while (pos < line.size() && IsDigit(line[pos])) {
    const uint64_t digit = static_cast<uint64_t>(line[pos] - '0');
    if (pos - start >= SafeDigits && v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
    ++pos;
  }
  value = v;
  return true;
}

bool ParseTicks(std::string_view line, size_t pos, TProcessorTimes& ticks) {
  uint64_t fields[8] = {};
  int count = 0;
  while (count < 8) {
    if (pos >= line.size() || line[pos] != ' ') break;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (!ReadNumber(line, pos, fields[count])) break;
    ++count;
  }
  if (count < 4) return false;
  ticks.Idle = fields[3] + fields[4];
  ticks.Total = 0;
  for (uint64_t f : fields) ticks.Total += f;
  ticks.Present = true;
  return true;
}

}  // namespace

TProcStatParse ParseProcStat(std::string_view text, TProcessorTimesReading& out) {
  out.All = TProcessorTimes{};
  for (auto& c : out.Processors) c.Present = false;
  out.Count = 0;
  TProcStatParse result;
  bool inCpuLines = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.substr(0, 3) != "cpu") {
      // The cpu lines come first and together; nothing after them matters.
      if (inCpuLines) {
        result.Complete = true;
        break;
      }
      continue;
    }
    inCpuLines = true;
    size_t pos = 3;
    if (pos < line.size() && line[pos] == ' ') {
      if (ParseTicks(line, pos, out.All)) result.Usable = true;
      continue;
    }
    uint64_t n = 0;
    if (!ReadNumber(line, pos, n) || n >= MaxProcStatCpus) continue;
    TProcessorTimes ticks;
    if (!ParseTicks(line, pos, ticks)) continue;
    const auto index = static_cast<uint32_t>(n);
    if (index >= out.Processors.size()) out.Processors.resize(index + 1);
    out.Processors[index] = ticks;
    if (index + 1 > out.Count) out.Count = index + 1;
    result.Usable = true;
  }
  return result;
}

}  // namespace vantorel
