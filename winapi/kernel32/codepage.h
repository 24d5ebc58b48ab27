// The ANSI code page of the layer is 950 (Traditional Chinese): narrow texts
// from the program are CP950; the hosts and the trace speak UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace winapi {

// Converts CP950 text to UTF-8; a byte sequence that is not CP950 becomes '?'.
std::string AnsiToUtf8(std::string_view ansi);
// Converts UTF-8 to CP950; a character that CP950 lacks becomes '?'.
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace winapi
