// DecodeText takes any bytes; EncodeText then DecodeText gives them back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = vantorel::DecodeText(input);
  if (decoded.size() > size / 4 * 3) std::abort();
  if (vantorel::DecodeText(vantorel::EncodeText(input)) != input) std::abort();
  return 0;
}
