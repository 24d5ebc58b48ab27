// Starting kibbo at login: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/kibbo.desktop, written atomically or removed.
// Start at WriteAutostartEntry; DesktopEntryExec quotes a command for it.
#pragma once
#include <string>
#include <vector>

namespace winapi {

// The Exec value of a desktop entry that runs `words` as they are: each word
// quoted and escaped by the Desktop Entry rules when it needs it, then
// escaped as a string value, with % doubled. False, with a reason, for words
// that an entry cannot carry (not UTF-8, control characters, empty command).
bool DesktopEntryExec(const std::vector<std::string>& words, std::string& exec, std::string& error);

// $XDG_CONFIG_HOME/autostart/kibbo.desktop, where XDG_CONFIG_HOME falls back
// to ~/.config when it is unset, empty or not absolute. Empty (with a reason)
// when there is no home either.
std::string AutostartEntryPath(std::string& error);

// The whole autostart entry for an Exec value.
std::string AutostartEntryText(const std::string& exec);

// Writes `text` to `path`: missing folders made (0700), the text written to a
// temporary file beside it, flushed and renamed over the old one, so the
// entry is never seen half written.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

// Removes the entry. Returns 1 when it was removed, 0 when there was none,
// -1 (with a reason) when it could not be removed.
int RemoveAutostartEntry(const std::string& path, std::string& error);

}  // namespace winapi
