#pragma once
// How this system writes file paths: Linux knows only '/', Windows also '\',
// drive letters and "\\server\share" names.
#include <cstddef>
#include <string>

namespace vantorel {

// A character that ends a folder name.
bool IsPathDelimiter(char c);

// The delimiter this system writes between folders.
char PathDelimiter();

// The character between the folders of the PATH variable.
char PathListSeparator();

// The path names its file from a root, whatever the current folder (and, on
// Windows, the current drive).
bool IsAbsolutePath(const std::string& path);

// Length of the folder part of the path, its last delimiter included (a
// Windows drive prefix such as "C:" counts as a folder); 0 when it has none.
std::size_t FolderPartLength(const std::string& path);

}  // namespace vantorel
