#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/posix/procstat.h"

namespace vantorel {

namespace {

constexpr size_t InitialTextSize = 16 * 1024;
constexpr size_t MaxTextSize = 16 * 1024 * 1024;

class TProcStatSource final : public IProcessorTimesSource {
 public:
  explicit TProcStatSource(const std::string& procRoot) {
    // Opened once: every tick then costs one pread and no path lookup.
    Fd = open((procRoot + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    Text.resize(InitialTextSize);
  }

  ~TProcStatSource() override {
    if (Fd >= 0) close(Fd);
  }

  TProcStatSource(const TProcStatSource&) = delete;
  TProcStatSource& operator=(const TProcStatSource&) = delete;

  bool Read(TProcessorTimesReading& reading) override {
    if (Fd < 0) return false;
    for (;;) {
      const ssize_t n = pread(Fd, Text.data(), Text.size(), 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      const auto length = static_cast<size_t>(n);
      const TProcStatParse parse = ParseProcStat(std::string_view(Text.data(), length), reading);
      // A full buffer is enough if the cpu lines ended inside it.
      if (length < Text.size() || parse.Complete || Text.size() >= MaxTextSize) return parse.Usable;
      Text.resize(Text.size() * 2);
    }
  }

 private:
  int Fd = -1;
  std::vector<char> Text;
};

}  // namespace

std::unique_ptr<IProcessorTimesSource> CreateProcStatSource(const std::string& procRoot) {
  return std::make_unique<TProcStatSource>(procRoot);
}

std::unique_ptr<IProcessorTimesSource> CreateProcessorTimesSource() {
  return CreateProcStatSource("/proc");
}

}  // namespace vantorel
