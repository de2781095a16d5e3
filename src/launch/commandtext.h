#pragma once
// Small text rules shared by the association and command-line routines.
#include <string>

namespace vantorel {

// Leading and trailing characters up to the space (control characters too)
// removed.
std::string TrimCommandText(const std::string& text);

// A path of either kind names a folder: '\' or a drive colon, or '/'.
bool HasFolderPart(const std::string& text);

}  // namespace vantorel
