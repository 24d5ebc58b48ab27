// How MessageBoxA reaches the simulated desktop: for now the box is not
// drawn; it is recorded (trace and test API) and answered with OK at once.
#pragma once
#include <string>

namespace winapi::sim {
void RecordMessageBox(const std::string& text, const std::string& caption);
}
