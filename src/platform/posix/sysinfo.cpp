#include "platform/sysinfo.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace vantorel {
namespace {

class TPosixSystemInfo final : public ISystemInfo {
 public:
  std::optional<uint32_t> TempVolumeSerialNumber() override {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    struct statfs info;
    if (statfs(temp.c_str(), &info) != 0) return std::nullopt;
    // The file-system id is two 32-bit words; folding them with XOR keeps
    // every bit of both in the 32-bit serial.
    uint32_t words[2];
    static_assert(sizeof(info.f_fsid) == sizeof(words));
    std::memcpy(words, &info.f_fsid, sizeof(words));
    return words[0] ^ words[1];
  }

  std::optional<std::string> ComputerName() override {
    // Linux host names reach 64 bytes; the extra room keeps a NUL in any case.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0) return std::nullopt;
    if (name[0] == '\0') return std::nullopt;
    return std::string(name);
  }
};

}  // namespace

std::unique_ptr<ISystemInfo> CreateSystemInfo() {
  return std::make_unique<TPosixSystemInfo>();
}

}  // namespace vantorel
