// The test API of the simulated desktop (sim.h): resets, and readers of what
// the desktop recorded. MessageBoxA on the sim host reports here too.
#include "hosts/sim/sim.h"

#include "hosts/sim/sim_messagebox.h"
#include "kernel32/layer_state.h"

namespace winapi::sim {
namespace {
std::vector<SimMessageBox>& Boxes() {
  static auto* boxes = new std::vector<SimMessageBox>;
  return *boxes;
}
}  // namespace

void RecordMessageBox(const std::string& text, const std::string& caption) {
  Boxes().push_back({text, caption});
}
}  // namespace winapi::sim

namespace sim {

using winapi::sim::TheSimHost;

bool Reset(const std::string& scenarioJson, std::string* error, std::FILE* traceFile) {
  winapi::sim::SimScenario scenario;
  std::string why;
  if (!winapi::sim::SimParseScenario(scenarioJson, scenario, why)) {
    if (error) *error = why;
    return false;
  }
  winapi::sim::SimHost& host = TheSimHost();  // made first, so its defaults never outlive the reset
  winapi::ResetLayerState();
  winapi::sim::Boxes().clear();
  host.Load(scenario, traceFile);
  return true;
}

const std::vector<std::string>& TraceLines() { return TheSimHost().TraceLines(); }

std::vector<std::string> TraceOf(const std::string& event) {
  std::vector<std::string> out;
  std::string key = "\"ev\":\"" + event + "\"";
  for (const std::string& line : TraceLines())
    if (line.find(key) != std::string::npos) out.push_back(line);
  return out;
}

const std::vector<winapi::sim::SimMessageBox>& MessageBoxes() { return winapi::sim::Boxes(); }

void ScreenRgb(int x, int y, uint8_t rgb[3]) {
  winapi::sim::SimScreen& s = TheSimHost().Screen();
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return;
  s.Decode(&s.Framebuffer()[(static_cast<size_t>(y) * s.Width() + x) * s.BytesPerPixel()], rgb);
}

const std::vector<uint8_t>& Framebuffer() { return TheSimHost().Screen().Framebuffer(); }

uint64_t Now() { return TheSimHost().Now(); }

winapi::sim::SimHost& Host() { return TheSimHost(); }

void RunExitHandler(int code) { TheSimHost().Exiting(code); }

}  // namespace sim
