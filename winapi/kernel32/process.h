// Helpers of the process area shared with the layer's main() and tests:
// the process's own arguments, and the Windows rules for splitting a command line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace winapi {

// Splits a command line into words by the rules Windows programs use: the
// program name quoted or up to a blank; then blanks separate words, quotes
// group, backslashes escape only a following quote, "" inside quotes is a quote.
std::vector<std::string> SplitCommandLine(std::string_view line);

// argv of this process, read from /proc/self/cmdline (usable before main).
const std::vector<std::string>& ProcessArguments();

// The arguments after the program name, joined and quoted as needed: the
// command line that WinMain receives.
std::string CommandLineTail();

}  // namespace winapi

namespace winapi {
// The process's exit code as the layer knows it: main() and ExitProcess note
// it before calling exit(), so the host's exit handler can report it.
void NoteExitCode(int code);
int NotedExitCode();
}  // namespace winapi
