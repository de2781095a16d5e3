#pragma once
// Base64-structured codec over our own alphabet, in which the fixed texts are
// kept. Both directions are total: they never fail and never raise.
#include <string>
#include <string_view>

namespace vantorel {

// The symbol for the 6-bit value v is CodecAlphabet[v]; "=" is the pad.
inline constexpr std::string_view CodecAlphabet =
    "05iqP8lL761pgyXU3eoFWYhOawrEznk9TbsmvdfRAQMJHDCKtcjISxZ2B+V4G/uN";

std::string EncodeText(std::string_view source);

// Decodes groups of four characters; a trailing partial group is ignored.
// Characters outside the alphabet count as -1 and go through the same
// arithmetic as any other value, so malformed input still yields bytes.
std::string DecodeText(std::string_view stored);

}  // namespace vantorel
