// Runs probe.exe and parses its lines: `key=value`, and for the dialog's
// children `control=id|class|x y w h|check|text`. Start with Probe().
#include "wine/e2e/probe_client.h"

#include <sstream>

#include "wine/e2e/paths.h"
#include "wine/e2e/windows_programs.h"

namespace wine_e2e {

namespace {

// Runs probe.exe under Wine through RunWindows and turns its standard output into a ProbeAnswer.
// Each line is split at its first '=' into a key and a value. Lines keyed "control" are parsed
// into Control records, kept in output order. Every other key goes into a map, where a later
// duplicate replaces an earlier one. Lines without '=' and control lines that fail to parse are
// dropped. The accessors look up a value, a rectangle, or the first control with a given id or
// text, returning an empty string, nullopt or nullptr when nothing matches.
std::optional<Rect> ParseRect(const std::string& text) {
  Rect r;
  std::istringstream in(text);
  if (in >> r.x >> r.y >> r.w >> r.h) return r;
  return std::nullopt;
}

// Splits at most parts - 1 times, so for example "1|Button|0 0 10 10|1|a|b" with parts 5 yields
// "1", "Button", "0 0 10 10", "1", "a|b".
std::vector<std::string> Split(const std::string& text, char separator, size_t parts) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() + 1 < parts) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) break;
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  out.push_back(text.substr(start));  // the last part keeps any separator: texts may hold one
  return out;
}

std::optional<Control> ParseControl(const std::string& text) {
  const std::vector<std::string> parts = Split(text, '|', 5);
  // A line with fewer than four separators comes back with fewer than five parts and is rejected.
  if (parts.size() != 5) return std::nullopt;
  std::optional<Rect> rect = ParseRect(parts[2]);
  if (!rect) return std::nullopt;
  return Control{std::stoi(parts[0]), parts[1], *rect, std::stoi(parts[3]), parts[4]};
}

}  // namespace

std::string ProbeAnswer::Value(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

std::optional<Rect> ProbeAnswer::RectOf(const std::string& key) const {
  return ParseRect(Value(key));
}

const Control* ProbeAnswer::ControlById(int id) const {
  for (const Control& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

const Control* ProbeAnswer::ControlByText(const std::string& text) const {
  for (const Control& c : controls)
    if (c.text == text) return &c;
  return nullptr;
}

ProbeAnswer Probe(const std::string& command, int waitMs) {
  // The probe's own wait, plus Wine's start-up, plus room for a slow machine.
  const testkit::Output output =
      RunWindows({ProbeExe(), command, "--wait", std::to_string(waitMs)}, waitMs + 20000);
  ProbeAnswer answer;
  answer.raw = output.out;
  std::istringstream lines(output.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "control") {
      if (std::optional<Control> c = ParseControl(value)) answer.controls.push_back(*c);
    } else {
      answer.values[key] = value;
    }
  }
  // A missing "found" key reads as an empty string, so it counts as found; only a nonzero exit or
  // an explicit found=0 clears it.
  answer.found = output.exitCode == 0 && answer.Value("found") != "0";
  if (output.timedOut) answer.raw += "\n(probe timed out)";
  return answer;
}

}  // namespace wine_e2e
