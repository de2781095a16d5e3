#include "launch/commandtext.h"

namespace vantorel {

std::string TrimCommandText(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

bool HasFolderPart(const std::string& text) {
  return text.find_first_of("\\:/") != std::string::npos;
}

}  // namespace vantorel
