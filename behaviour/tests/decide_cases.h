// Pet::Decide's rule tables as the tests see them (baseInterval 110): first
// exits, rules at their bounds, rolls that keep a state, paced states, arrival
// checks. Pure data shared by the native and Windows tests; start at kFirstExits.
#pragma once
#include <string>

#include "behaviour/pet.h"
#include "behaviour/tests/pet_states.h"

namespace petdrive {

// From `state` after k calls (E = k * 110 ms), roll R gives `want`.
struct RuleCase {
  int state, k, roll;
  int want;
};

// "STAND k 11 R 97 -> CRY", for the failure messages.
inline std::string Describe(const RuleCase& c) {
  return std::string(ActionName(c.state)) + " k " + std::to_string(c.k) + " R " +
         std::to_string(c.roll) + " -> " + ActionName(c.want);
}

// A first exit: at k - 1 the same roll gives `before` (the state itself unless
// an earlier bound has already passed).
struct ExitCase {
  RuleCase exit;
  int before;
};

inline constexpr ExitCase kFirstExits[] = {
    {{SLEEP, 5, 97, SIT}, SLEEP},    // 500
    {{DANCE, 10, 98, SIT}, DANCE},   // 1000
    {{STAND, 11, 97, CRY}, STAND},   // 1200
    {{BARK, 11, 0, STAND}, BARK},    // 1200, whatever R
    {{CRY, 15, 96, SIT}, CRY},       // 1600
    {{SIT, 19, 96, SLEEP}, SIT},     // 2000
    {{KD, 19, 81, STAND}, KD},       // 2000
    {{WALK, 46, 94, DANCE}, WALK},   // 5000
    {{RUN, 46, 5, WALK}, RUN},       // 5000
    {{WALK, 91, 5, STAND}, RUN},     // 10000; before it, R 5 breaks into a run
};

inline constexpr RuleCase kRulesAtBounds[] = {
    // STAND, E 1210: every bound and the value next to it.
    {STAND, 11, 97, CRY},    {STAND, 11, 96, DANCE},  {STAND, 11, 94, DANCE},
    {STAND, 11, 93, SIT},    {STAND, 11, 91, SIT},    {STAND, 11, 90, SLEEP},
    {STAND, 11, 86, SLEEP},  {STAND, 11, 85, WALK},   {STAND, 11, 71, WALK},
    {STAND, 11, 70, RUN},    {STAND, 11, 51, RUN},    {STAND, 11, 50, KD},
    {STAND, 11, 36, KD},     {STAND, 11, 35, STAND},  {STAND, 11, 0, STAND},
    // WALK
    {WALK, 46, 5, RUN},      {WALK, 91, 5, STAND},    {WALK, 91, 9, STAND},
    {WALK, 91, 10, RUN},     {WALK, 91, 20, RUN},     {WALK, 90, 5, RUN},
    {WALK, 46, 99, DANCE},   {WALK, 46, 94, DANCE},   {WALK, 46, 93, SIT},
    {WALK, 46, 91, SIT},     {WALK, 46, 90, SLEEP},   {WALK, 46, 86, SLEEP},
    {WALK, 46, 39, RUN},     {WALK, 46, 40, WALK},    {WALK, 46, 85, WALK},
    {WALK, 91, 40, WALK},    {WALK, 91, 85, WALK},    {WALK, 500, 62, WALK},
    {WALK, 45, 94, WALK},    {WALK, 45, 5, WALK},
    // RUN: only back to WALK
    {RUN, 46, 9, WALK},      {RUN, 46, 10, RUN},      {RUN, 46, 99, RUN},
    {RUN, 45, 0, RUN},       {RUN, 500, 50, RUN},
    // CRY, E 1650
    {CRY, 15, 99, SIT},      {CRY, 15, 96, SIT},      {CRY, 15, 95, SLEEP},
    {CRY, 15, 91, SLEEP},    {CRY, 15, 90, WALK},     {CRY, 15, 61, WALK},
    {CRY, 15, 60, KD},       {CRY, 15, 41, KD},       {CRY, 15, 40, CRY},
    {CRY, 15, 10, CRY},      {CRY, 15, 9, STAND},     {CRY, 15, 0, STAND},
    {CRY, 14, 99, CRY},      {CRY, 14, 0, CRY},
    // DANCE, E 1100
    {DANCE, 10, 99, SIT},    {DANCE, 10, 98, SIT},    {DANCE, 10, 97, BARK},
    {DANCE, 10, 91, BARK},   {DANCE, 10, 90, DANCE},  {DANCE, 10, 10, DANCE},
    {DANCE, 10, 9, STAND},   {DANCE, 9, 99, DANCE},   {DANCE, 9, 0, DANCE},
    // SIT, E 2090
    {SIT, 19, 96, SLEEP},    {SIT, 19, 95, CRY},      {SIT, 19, 91, CRY},
    {SIT, 19, 90, WALK},     {SIT, 19, 86, WALK},     {SIT, 19, 85, KD},
    {SIT, 19, 46, KD},       {SIT, 19, 45, SIT},      {SIT, 19, 0, SIT},
    {SIT, 18, 99, SIT},
    // SLEEP, E 550
    {SLEEP, 5, 97, SIT},     {SLEEP, 5, 96, STAND},   {SLEEP, 5, 93, STAND},
    {SLEEP, 5, 92, KD},      {SLEEP, 5, 51, KD},      {SLEEP, 5, 50, SLEEP},
    {SLEEP, 4, 99, SLEEP},
    // BARK: back to STAND at k 11, whatever R
    {BARK, 11, 0, STAND},    {BARK, 11, 50, STAND},   {BARK, 11, 99, STAND},
    {BARK, 10, 99, BARK},
    // KD, E 2090
    {KD, 19, 81, STAND},     {KD, 19, 80, CRY},       {KD, 19, 61, CRY},
    {KD, 19, 60, SIT},       {KD, 19, 41, SIT},       {KD, 19, 40, KD},
    {KD, 19, 0, KD},         {KD, 18, 99, KD},
    // SHACK and SK have no rules: Decide never changes them.
    {SHACK, 1000, 0, SHACK}, {SHACK, 1000, 99, SHACK}, {SK, 1000, 0, SK},
    {SK, 1000, 99, SK},
};

// Every roll from lowRoll to highRoll gives `want` from `state` after k calls.
struct RollRange {
  int state, k;
  int lowRoll, highRoll;
  int want;
};

inline constexpr RollRange kRollRanges[] = {
    {STAND, 11, 0, 35, STAND}, {WALK, 46, 40, 85, WALK}, {WALK, 91, 40, 85, WALK},
    {WALK, 500, 40, 85, WALK}, {RUN, 46, 10, 99, RUN},   {CRY, 15, 10, 40, CRY},
    {DANCE, 10, 10, 90, DANCE}, {SIT, 19, 0, 45, SIT},   {SLEEP, 5, 0, 50, SLEEP},
    {KD, 19, 0, 40, KD},       {BARK, 11, 0, 99, STAND},
};

// A state that sets its own pace on its first call: entered from STAND at
// k 11 with entryRoll, re-armed at `pace` ms, left by the rule (exitK, exitRoll).
struct PacedCase {
  int entryRoll;
  int state;
  int Pet::*flag;
  int pace;
  int exitK, exitRoll;
};

inline constexpr PacedCase kPacedStates[] = {
    {51, RUN, &Pet::pendingRun, 55, 46, 5},
    {94, DANCE, &Pet::pendingDance, 440, 10, 5},
    {91, SIT, &Pet::pendingSit, 220, 19, 50},
    {86, SLEEP, &Pet::pendingSleep, 440, 5, 93},
};

// A state that keeps the normal pace: entered from STAND at k 11 with
// entryRoll, left for STAND by the rule (exitK, exitRoll).
struct UnpacedCase {
  int entryRoll;
  int state;
  int exitK, exitRoll;
};

inline constexpr UnpacedCase kUnpacedStates[] = {{71, WALK, 91, 5}, {97, CRY, 15, 9}, {36, KD, 19, 81}};

// WALK or RUN staying (k 1, R 50) with its target (dx, dy) away: whether it
// picks a new one. WALK looks within 50 on either axis, RUN within border (8)
// on both; every row that picks has an axis under the free choice's least
// distance, so a pick always shows as further draws.
struct NearCase {
  int state, dx, dy;
  bool picks;
};

inline constexpr NearCase kNearTargets[] = {
    {WALK, 50, 300, true}, {WALK, -50, 300, true}, {WALK, 51, 300, false},
    {WALK, 300, 49, true}, {WALK, 300, -49, true}, {WALK, 400, 300, false},
    {RUN, 8, 8, true},     {RUN, -8, -8, true},    {RUN, 8, -8, true},
    {RUN, 9, 0, false},    {RUN, 0, 9, false},     {RUN, 8, 9, false},
};

}  // namespace petdrive
