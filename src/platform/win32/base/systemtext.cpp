#include "platform/base/systemtext.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace vantorel {

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The conversion calls take int lengths; longer text goes in pieces. A piece
// never ends between a lead and a trail byte or inside a surrogate pair.
constexpr size_t PieceSize = INT_MAX / 4;

}  // namespace

std::u16string AnsiToWide(const std::string& text) {
  std::u16string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t length = std::min(text.size() - start, PieceSize);
    if (start + length < text.size()) {
      // Back up so that no double-byte character is cut in two.
      size_t i = start;
      while (i < start + length) i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
      if (i > start + length) length -= 1;
    }
    const int inLength = static_cast<int>(length);
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data() + start, inLength, nullptr, 0);
    if (n > 0) {
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(n));
      MultiByteToWideChar(CP_ACP, 0, text.data() + start, inLength,
                          reinterpret_cast<wchar_t*>(out.data() + at), n);
    }
    start += length;
  }
  return out;
}

std::string WideToAnsi(const std::u16string& text) {
  // Unpaired surrogates become '?' here, since in a UTF-8 code page the
  // system would write U+FFFD for them instead.
  std::u16string clean = text;
  for (size_t i = 0; i < clean.size(); ++i) {
    if (IsHighSurrogate(clean[i]) && i + 1 < clean.size() && IsLowSurrogate(clean[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(clean[i]) || IsLowSurrogate(clean[i])) {
      clean[i] = u'?';
    }
  }
  // Without WC_NO_BEST_FIT_CHARS Windows writes look-alikes ('A' for U+0100),
  // which can turn a harmless name into another one. UTF-8 and UTF-7 take no
  // flags and lack no character.
  const UINT codePage = GetACP();
  const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
  const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* const defaultChar = unicode ? nullptr : "?";

  std::string out;
  size_t start = 0;
  while (start < clean.size()) {
    size_t length = std::min(clean.size() - start, PieceSize);
    if (start + length < clean.size() && IsHighSurrogate(clean[start + length - 1])) length -= 1;
    const auto* in = reinterpret_cast<const wchar_t*>(clean.data() + start);
    const int inLength = static_cast<int>(length);
    const int n =
        WideCharToMultiByte(codePage, flags, in, inLength, nullptr, 0, defaultChar, nullptr);
    if (n > 0) {
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(n));
      WideCharToMultiByte(codePage, flags, in, inLength, out.data() + at, n, defaultChar, nullptr);
    }
    start += length;
  }
  return out;
}

}  // namespace vantorel
