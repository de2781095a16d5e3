/*
 * Checks a host's services and shapes the texts it shows; only the open error boxes keep state, so
 * a text returned by Open must reach Close unchanged.
 */
#include "gui/hostcommon.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace vantorel {

void CheckHostServices(const THostServices& services) {
  if (!services.SystemInfo)
    throw std::invalid_argument("The tray host needs the system information");
  if (!services.OpenInBrowser)
    throw std::invalid_argument("The tray host needs the browser launcher");
  if (!services.EnableBlurBehind)
    throw std::invalid_argument("The tray host needs the blur service");
}

std::string CurrentErrorMessage() {
  try {
    // Rethrown only to sort it by type; with no exception being handled this would call
    // std::terminate.
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

void PrintErrorLine(std::FILE* to, const std::string& text) {
  std::fprintf(to, "vantorel: %s\n", text.c_str());
  std::fflush(to);
}

std::u16string WithFullStop(std::u16string text) {
  if (text.empty() || text.back() != u'.') text += u'.';
  return text;
}

std::u16string TrayHint(std::u16string hint) {
  for (size_t at = hint.find(u"\r\n"); at != std::u16string::npos; at = hint.find(u"\r\n", at))
    hint.erase(at, 1);
  // Cut after the CRs are gone, so 128 units with one CR LF still fit whole.
  if (hint.size() > MaxTrayHintLength) hint.resize(MaxTrayHintLength);
  return hint;
}

std::optional<std::u16string> TOpenErrorBoxes::Open(std::u16string message) {
  // Keyed with the full stop added, "Failed" and "Failed." count as the same box.
  std::u16string text = WithFullStop(std::move(message));
  if (!Texts.insert(text).second) return std::nullopt;
  return text;
}

void TOpenErrorBoxes::Close(const std::u16string& text) {
  Texts.erase(text);
}

}  // namespace vantorel
