// Reading a scenario with nlohmann::json: each key is checked for its type
// and range, and the first fault is reported by name instead of running a
// desktop that is not the one the scenario describes.
#include "hosts/sim/sim_scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "win/types.h"
#include "win/user.h"

namespace winapi::sim {

using nlohmann::json;

// Orders strings by comparing their bytes after std::tolower, so "Escape" and "escape" are
// equivalent keys. It serves as the comparator of the key-name map, and it tests the "Shift+"
// prefix below.
bool SimCaseless::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

// Counts the days from 1970-01-01 to a proleptic Gregorian date, the inverse of CivilFromDays in
// sim_host.cpp. It shifts the year to start in March, so a leap day falls last, and works in
// 400-year eras of 146097 days. Trace of 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
// 135080; 4*146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Thrown by every check with a message naming the bad key. SimParseScenario catches it, so the
// first fault ends the parse.
struct Fault {
  std::string message;
};

// Rejects non-integers (floats, strings, booleans) and values outside lo..hi, bounds included.
// Each caller's hi fits in an int, so the narrowing cast keeps the value.
int IntIn(const json& v, const char* what, long long lo, long long hi) {
  if (!v.is_number_integer()) throw Fault{std::string(what) + " must be an integer"};
  long long n = v.get<long long>();
  if (n < lo || n > hi)
    throw Fault{std::string(what) + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi)};
  return static_cast<int>(n);
}

// Comparing a non-string JSON value with a text is false, so numbers and objects fall through to
// the throw as well.
int Button(const json& v) {
  if (v == "left") return 0;
  if (v == "right") return 1;
  if (v == "middle") return 2;
  throw Fault{"a button must be \"left\", \"right\" or \"middle\""};
}

// An integer is taken as a virtual-key code in 1..254. Names are looked up without regard to case.
// A single letter or digit maps to its upper-case ASCII code, which is also its virtual-key code:
// "a" gives 65.
unsigned KeyCode(const json& v) {
  if (v.is_number_integer()) return static_cast<unsigned>(IntIn(v, "key", 1, 254));
  if (!v.is_string()) throw Fault{"key must be a name or a virtual-key code"};
  std::string name = v.get<std::string>();
  static const std::map<std::string, unsigned, SimCaseless> names = {
      {"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}, {"Return", VK_RETURN}, {"Space", VK_SPACE},
      {"Tab", VK_TAB},       {"Left", VK_LEFT},    {"Right", VK_RIGHT},   {"Up", VK_UP},
      {"Down", VK_DOWN},     {"Backspace", VK_BACK}, {"Delete", VK_DELETE}};
  if (auto it = names.find(name); it != names.end()) return it->second;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(name[0])));
  // A single "F" was already taken as the letter above. Here "F5" gives VK_F1 + 4, while "F0" and
  // "F13" fail the 1..12 test and end at the throw.
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<unsigned>(VK_F1 + n - 1);
  }
  throw Fault{"unknown key name \"" + name + "\""};
}

// The keys are tried in a fixed order and the first one present decides the type. An object with
// both "cursor" and "press" becomes a cursor move, and the other key is ignored.
SimEvent ParseEvent(const json& e) {
  if (!e.is_object()) throw Fault{"each event must be an object"};
  SimEvent ev;
  if (!e.contains("t")) throw Fault{"each event needs a time \"t\""};
  ev.t = static_cast<uint64_t>(IntIn(e["t"], "an event's t", 0, 2000000000));
  if (e.contains("cursor")) {
    const json& c = e["cursor"];
    if (!c.is_array() || c.size() != 2) throw Fault{"cursor must be [x, y]"};
    ev.type = SimEvent::Cursor;
    ev.x = IntIn(c[0], "cursor x", -100000, 100000);
    ev.y = IntIn(c[1], "cursor y", -100000, 100000);
  } else if (e.contains("press")) {
    ev.type = SimEvent::Press;
    ev.button = Button(e["press"]);
  } else if (e.contains("release")) {
    ev.type = SimEvent::Release;
    ev.button = Button(e["release"]);
  } else if (e.contains("click")) {
    ev.type = SimEvent::Click;
    ev.control = IntIn(e["click"], "click", -65536, 65535);
  } else if (e.contains("key")) {
    ev.type = SimEvent::Key;
    const json& k = e["key"];
    // "Shift+Tab": the key with Shift held.
    if (k.is_string() && k.get<std::string>().size() > 6 &&
        !SimCaseless()(k.get<std::string>().substr(0, 6), "Shift+") &&
        !SimCaseless()("Shift+", k.get<std::string>().substr(0, 6))) {
      // The two caseless comparisons are both false only when the first six characters equal
      // "Shift+" in any case. The size test leaves at least one character after it, so a bare
      // "Shift+" goes to KeyCode and fails as an unknown name. The rest, such as "Tab", is wrapped
      // in a new JSON string and read like any key.
      ev.shift = true;
      ev.key = KeyCode(json(k.get<std::string>().substr(6)));
    } else {
      ev.key = KeyCode(k);
    }
  } else if (e.contains("destroy")) {
    ev.type = SimEvent::Destroy;
  } else {
    throw Fault{"an event needs one of cursor, press, release, click, key, destroy"};
  }
  return ev;
}

}  // namespace

// Reads "YYYY-MM-DDTHH:MM:SS", an optional fraction and a final "Z" into ms since 1970, which is
// negative before 1970. %n marks where the fraction starts. Only the first three fraction digits
// count, and shorter fractions are padded: ".5" gives 500 and ".12345" gives 123. Example:
// "1970-01-02T00:00:01.5Z" gives 86400000 + 1000 + 500 = 86401500.
bool SimParseUtc(const std::string& text, int64_t& ms) {
  int y, mo, d, h, mi, s, n = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6)
    return false;
  int millis = 0;
  const char* rest = text.c_str() + n;
  if (*rest == '.') {
    int digits = 0;
    ++rest;
    while (std::isdigit(static_cast<unsigned char>(*rest))) {
      if (digits++ < 3) millis = millis * 10 + (*rest - '0');
      ++rest;
    }
    while (digits++ < 3) millis *= 10;
  }
  if (std::string(rest) != "Z") return false;
  if (y < 1601 || y > 30827 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
    return false;
  ms = ((DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 24 + h) * 60 + mi) *
           60000LL +
       s * 1000LL + millis;
  return true;
}

// Fills a local scenario and assigns `out` only after every key has passed. On a fault `out` is
// left as it was, which lets sim::Reset keep the old desktop. An absent key keeps its SimScenario
// default, and unknown keys are ignored.
bool SimParseScenario(const std::string& text, SimScenario& out, std::string& error) {
  SimScenario sc;
  try {
    json j = json::parse(text);
    if (!j.is_object()) throw Fault{"the scenario must be one JSON object"};
    if (j.contains("width")) sc.width = IntIn(j["width"], "width", 16, 8192);
    if (j.contains("height")) sc.height = IntIn(j["height"], "height", 16, 8192);
    if (j.contains("bitsPerPixel")) {
      // The range check first rejects non-integers with the usual message. The list then narrows
      // the value to the depths the screen takes.
      sc.bitsPerPixel = IntIn(j["bitsPerPixel"], "bitsPerPixel", 1, 64);
      if (sc.bitsPerPixel != 4 && sc.bitsPerPixel != 8 && sc.bitsPerPixel != 16 &&
          sc.bitsPerPixel != 24 && sc.bitsPerPixel != 32)
        throw Fault{"bitsPerPixel must be 8, 16, 24 or 32 (or 4, a display the program cannot draw on)"};
    }
    if (j.contains("tickCount")) {
      const json& v = j["tickCount"];
      // The tick count may reach 4294967295, beyond an int, so it is checked here rather than by
      // IntIn.
      if (!v.is_number_unsigned() && !v.is_number_integer()) throw Fault{"tickCount must be an integer"};
      long long n = v.get<long long>();
      if (n < 0 || n > 0xffffffffLL) throw Fault{"tickCount must lie in 0..4294967295"};
      sc.tickCount = static_cast<uint32_t>(n);
    }
    if (j.contains("processId"))
      sc.processId = static_cast<uint32_t>(IntIn(j["processId"], "processId", 1, 0x3fffffff));
    if (j.contains("utc")) {
      if (!j["utc"].is_string() || !SimParseUtc(j["utc"].get<std::string>(), sc.utcMs))
        throw Fault{"utc must look like \"2026-12-12T12:34:56Z\""};
    }
    if (j.contains("cursor")) {
      const json& c = j["cursor"];
      if (!c.is_array() || c.size() != 2) throw Fault{"cursor must be [x, y]"};
      // The start cursor is bounded by the largest screen size, not by this scenario's width and
      // height. Scripted cursor events may also go off screen.
      sc.cursorX = IntIn(c[0], "cursor x", 0, 8191);
      sc.cursorY = IntIn(c[1], "cursor y", 0, 8191);
    }
    if (j.contains("windows")) {
      if (!j["windows"].is_array()) throw Fault{"windows must be an array"};
      for (const json& w : j["windows"]) {
        if (!w.is_object()) throw Fault{"each window must be an object"};
        SimForeignWindow fw;
        // A window that omits a key gets x 0, y 0 and a 100 by 100 size. Its class word defaults
        // to 0.
        fw.x = w.contains("x") ? IntIn(w["x"], "a window's x", -8192, 8192) : 0;
        fw.y = w.contains("y") ? IntIn(w["y"], "a window's y", -8192, 8192) : 0;
        fw.w = w.contains("w") ? IntIn(w["w"], "a window's w", 0, 8192) : 100;
        fw.h = w.contains("h") ? IntIn(w["h"], "a window's h", 0, 8192) : 100;
        fw.classWord = static_cast<uint16_t>(
            w.contains("classWord") ? IntIn(w["classWord"], "classWord", 0, 65535) : 0);
        sc.windows.push_back(fw);
      }
    }
    if (j.contains("events")) {
      if (!j["events"].is_array()) throw Fault{"events must be an array"};
      for (const json& e : j["events"]) sc.events.push_back(ParseEvent(e));
      // A stable sort keeps events of equal time in their file order. WaitEvent consumes them in
      // this order, and Load inserts the `until` destroy after any event of the same time.
      std::stable_sort(sc.events.begin(), sc.events.end(),
                       [](const SimEvent& a, const SimEvent& b) { return a.t < b.t; });
    }
    if (j.contains("registry")) {
      if (!j["registry"].is_object()) throw Fault{"registry must be an object of key paths"};
      for (auto& [key, value] : j["registry"].items()) {
        if (!value.is_string()) throw Fault{"registry values must be texts"};
        sc.registry[key] = value.get<std::string>();
      }
    }
    if (j.contains("registryDeniesFullAccess")) {
      if (!j["registryDeniesFullAccess"].is_boolean())
        throw Fault{"registryDeniesFullAccess must be true or false"};
      sc.registryDeniesFullAccess = j["registryDeniesFullAccess"].get<bool>();
    }
    if (j.contains("sound")) {
      if (!j["sound"].is_boolean()) throw Fault{"sound must be true or false"};
      sc.soundDevice = j["sound"].get<bool>();
    }
    if (j.contains("timerLimit")) sc.timerLimit = IntIn(j["timerLimit"], "timerLimit", 0, 10000);
    if (j.contains("setTimerFailsAfter"))
      sc.setTimerFailsAfter = IntIn(j["setTimerFailsAfter"], "setTimerFailsAfter", -1, 1000000000);
    if (j.contains("hideResources")) {
      const json& h = j["hideResources"];
      if (!h.is_array()) throw Fault{"hideResources must be an array of resource names"};
      for (const json& name : h) {
        // An empty name is rejected like a non-string one.
        if (!name.is_string() || name.get<std::string>().empty())
          throw Fault{"hideResources must be an array of resource names"};
        sc.hiddenResources.push_back(name.get<std::string>());
      }
    }
    if (j.contains("messageBoxAnswerMs"))
      sc.messageBoxAnswerMs =
          static_cast<uint64_t>(IntIn(j["messageBoxAnswerMs"], "messageBoxAnswerMs", 0, 2000000000));
    if (j.contains("until")) sc.until = static_cast<uint64_t>(IntIn(j["until"], "until", 0, 2000000000));
    if (j.contains("snapshots")) {
      const json& s = j["snapshots"];
      if (!s.is_object()) throw Fault{"snapshots must be an object"};
      // A missing or non-string "dir" silently falls back to the current directory.
      sc.snapshotDir = s.contains("dir") && s["dir"].is_string() ? s["dir"].get<std::string>() : ".";
      if (s.contains("at")) {
        if (!s["at"].is_array()) throw Fault{"snapshots.at must be an array"};
        for (const json& a : s["at"]) {
          SimSnapshotTime st;
          // Each entry is "start", "exit" or a virtual time in ms. Any other value fails in IntIn.
          // Load keeps the timed entries sorted and drops duplicate times.
          if (a == "start") st.kind = SimSnapshotTime::Start;
          else if (a == "exit") st.kind = SimSnapshotTime::Exit;
          else st.t = static_cast<uint64_t>(IntIn(a, "a snapshot time", 0, 2000000000));
          sc.snapshotTimes.push_back(st);
        }
      }
    }
  } catch (const Fault& f) {
    error = f.message;
    return false;
  } catch (const json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  out = std::move(sc);
  return true;
}

}  // namespace winapi::sim
