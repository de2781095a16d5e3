#pragma once
// Word splitting and quoting of Desktop Entry "Exec" command lines: words are
// separated by blanks; a double-quoted span keeps blanks, and inside it a
// backslash escapes '"', '`', '$' and '\'. No shell is involved anywhere.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Reads the word that starts at or after pos (leading blanks skipped) and
// leaves pos just after it. nullopt when only blanks remain or a quote is left
// open (then malformed is set).
std::optional<std::string> ReadExecWord(const std::string& text, std::size_t& pos, bool& malformed);

// All words of text; nullopt when a quote is left open.
std::optional<std::vector<std::string>> SplitExecArguments(const std::string& text);

// The text with '"', '`', '$' and '\' escaped for use inside double quotes.
std::string EscapeExecQuoted(const std::string& text);

// The text as one quoted word: SplitExecArguments gives it back unchanged.
std::string QuoteExecArgument(const std::string& text);

}  // namespace vantorel
