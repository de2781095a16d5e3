#include "platform/base/datetimetext.h"

#include <cwchar>

#include "support/textconv.h"

namespace vantorel {
namespace {

std::u16string Format(const wchar_t* format, const std::tm& local) {
  // Locale formats are short; grow anyway rather than cut a long one.
  for (size_t size = 128; size <= 8192; size *= 4) {
    std::wstring buffer(size, L'\0');
    const size_t n = std::wcsftime(buffer.data(), buffer.size(), format, &local);
    if (n > 0) {
      std::u16string out;
      for (size_t i = 0; i < n; ++i) AppendUtf16(out, static_cast<char32_t>(buffer[i]), u'?');
      return out;
    }
  }
  return std::u16string();
}

}  // namespace

std::u16string ShortDateText(const std::tm& local) {
  return Format(L"%x", local);
}

std::u16string LongTimeText(const std::tm& local) {
  return Format(L"%X", local);
}

}  // namespace vantorel
