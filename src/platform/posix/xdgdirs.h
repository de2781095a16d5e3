#pragma once
// The user's base folders as the XDG base directory rules name them.
#include <string>
#include <string_view>

namespace vantorel {

// $<variable> when set and absolute (relative values are invalid and are
// ignored), otherwise <home><belowHome>, where home is $HOME when absolute
// or else the account's home folder. Empty when no home is known.
std::string XdgHomeFolder(const char* variable, std::string_view belowHome);

// $XDG_CONFIG_HOME, or ~/.config.
std::string ConfigHome();
// $XDG_DATA_HOME, or ~/.local/share.
std::string DataHome();

}  // namespace vantorel
