#include "platform/base/systemtext.h"

#include <climits>
#include <cwchar>

#include "support/textconv.h"

namespace vantorel {

// glibc's wchar_t is UTF-32, so the locale's multibyte functions do the work.
std::u16string AnsiToWide(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  size_t i = 0;
  while (i < text.size()) {
    wchar_t wc = 0;
    const size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
    if (n == 0) {  // an embedded NUL is kept, not an end
      out += u'\0';
      ++i;
    } else if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      // Invalid or cut-off sequence: replace one byte and start afresh.
      out += u'\uFFFD';
      state = std::mbstate_t{};
      ++i;
    } else {
      AppendUtf16(out, static_cast<char32_t>(wc));
      i += n;
    }
  }
  return out;
}

std::string WideToAnsi(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (size_t i = 0; i < text.size();) {
    const auto c = NextUtf16(text, i);
    if (!c) {
      out += '?';
      continue;
    }
    const size_t n = std::wcrtomb(buf, static_cast<wchar_t>(*c), &state);
    if (n == static_cast<size_t>(-1)) {
      out += '?';
      state = std::mbstate_t{};
    } else {
      out.append(buf, n);
    }
  }
  return out;
}

}  // namespace vantorel
