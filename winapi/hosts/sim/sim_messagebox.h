// How the message boxes reach the test API: the layer draws each box and
// tells the host (SimHost::MessageBoxOpened), which records it here for
// sim::MessageBoxes.
#pragma once
#include <string>

namespace winapi::sim {
void RecordMessageBox(const std::string& text, const std::string& caption);
}
