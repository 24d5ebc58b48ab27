// The frame resources of the eleven actions: base name and frame count, the
// names being <base><number> from 1. Shared by the Windows-side tests.
#pragma once
#include <string>

struct FrameAction {
  const char* base;  // resource base name of the action
  int frames;        // frames base1 .. baseN
};

inline constexpr FrameAction kActions[] = {
    {"STAND", 6}, {"WALK", 6}, {"RUN", 6},   {"CRY", 4}, {"DANCE", 4}, {"SIT", 2},
    {"SLEEP", 2}, {"SHACK", 6}, {"BARK", 1}, {"KD", 2},  {"SK", 4},
};

inline std::string FrameName(const FrameAction& action, int frame) {
  return action.base + std::to_string(frame);
}
