// The native side of probe.exe: runs one probe command under Wine and reads
// its `key=value` answer. Start with Probe().
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/rect.h"

namespace wine_e2e {

using testkit::Rect;

// One child window of the options dialog.
struct Control {
  int id = 0;
  std::string className;
  Rect rect;
  int check = -1;  // BM_GETCHECK for a button, -1 for a Static
  std::string text;
};

struct ProbeAnswer {
  bool found = false;  // the probe found what it looked for
  std::map<std::string, std::string> values;
  std::vector<Control> controls;
  std::string raw;     // the whole answer, for failure messages

  std::string Value(const std::string& key) const;
  std::optional<Rect> RectOf(const std::string& key) const;
  const Control* ControlById(int id) const;
  const Control* ControlByText(const std::string& text) const;
};

// Runs `probe.exe command [--wait waitMs]`.
ProbeAnswer Probe(const std::string& command, int waitMs = 0);

}  // namespace wine_e2e
