// Pet::Decide, the pet's mind: one roll per free tick and the time spent in the
// state choose the next state by the rule tables below, one table per state.
// Start with the tables, then Pet::Decide at the bottom.
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "behaviour/pet.h"
#include "behaviour/random.h"

namespace {

constexpr int ROLL_RANGE = 100;        // the roll R is a draw mod 100: 0 .. 99
constexpr int NEAR_WALK = 50;          // WALK picks a new target when either axis is this close
constexpr DWORD SOUND_FLAGS = SND_RESOURCE | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT;
static_assert(SOUND_FLAGS == 270343, "play from a resource, at once, never a default sound");

// How a rule looks at the roll R. Every comparison is strict.
enum class Roll {
  ANY,    // R plays no part
  ABOVE,  // R > bound
  BELOW,  // R < bound
};

// One rule: it holds when E > timeBound and the roll passes; it then moves to next.
struct Rule {
  int timeBound;  // E (stateTicks * baseInterval, ms) must exceed this
  Roll roll;      // how R is compared
  int bound;      // what R is compared with
  int next;       // the state the rule moves to
};

// The rules of each state, tried top to bottom; the first that holds decides.
constexpr Rule STAND_RULES[] = {
    {1200, Roll::ABOVE, 96, CRY},    // 3 in 100: cry
    {1200, Roll::ABOVE, 93, DANCE},  // 3 in 100: dance
    {1200, Roll::ABOVE, 90, SIT},    // 3 in 100: sit down
    {1200, Roll::ABOVE, 85, SLEEP},  // 5 in 100: sleep
    {1200, Roll::ABOVE, 70, WALK},   // 15 in 100: walk off
    {1200, Roll::ABOVE, 50, RUN},    // 20 in 100: run off
    {1200, Roll::ABOVE, 35, KD},     // 15 in 100: a short bark; below 36 keep standing
};
constexpr Rule WALK_RULES[] = {
    {5000, Roll::ABOVE, 93, DANCE},  // after 5 s: dance
    {5000, Roll::ABOVE, 90, SIT},    // after 5 s: sit down
    {5000, Roll::ABOVE, 85, SLEEP},  // after 5 s: sleep
    {10000, Roll::BELOW, 10, STAND}, // after 10 s: stop
    {5000, Roll::BELOW, 40, RUN},    // after 5 s: break into a run
};
constexpr Rule RUN_RULES[] = {
    {5000, Roll::BELOW, 10, WALK},   // after 5 s: slow down to a walk
};
constexpr Rule CRY_RULES[] = {
    {1600, Roll::ABOVE, 95, SIT},    // sit down
    {1600, Roll::ABOVE, 90, SLEEP},  // cry itself to sleep
    {1600, Roll::ABOVE, 60, WALK},   // walk off
    {1600, Roll::ABOVE, 40, KD},     // a short bark
    {1600, Roll::BELOW, 10, STAND},  // stop; 10 .. 40 keeps crying
};
constexpr Rule DANCE_RULES[] = {
    {1000, Roll::ABOVE, 97, SIT},    // sit down
    {1000, Roll::ABOVE, 90, BARK},   // end the dance with a bark
    {1000, Roll::BELOW, 10, STAND},  // stop dancing
};
constexpr Rule SIT_RULES[] = {
    {2000, Roll::ABOVE, 95, SLEEP},  // doze off
    {2000, Roll::ABOVE, 90, CRY},    // cry
    {2000, Roll::ABOVE, 85, WALK},   // get up and walk
    {2000, Roll::ABOVE, 45, KD},     // a short bark
};
constexpr Rule SLEEP_RULES[] = {
    {500, Roll::ABOVE, 96, SIT},     // wake up sitting
    {500, Roll::ABOVE, 92, STAND},   // wake up standing
    {500, Roll::ABOVE, 50, KD},      // wake with a bark
};
constexpr Rule BARK_RULES[] = {
    {1200, Roll::ANY, 0, STAND},     // one bark, then stand
};
constexpr Rule KD_RULES[] = {
    {2000, Roll::ABOVE, 80, STAND},  // stand
    {2000, Roll::ABOVE, 60, CRY},    // cry
    {2000, Roll::ABOVE, 40, SIT},    // sit down
};

// What a state does after its rules.
enum class After {
  NOTHING,
  PICK_ON_LEAVE,        // a change first picks a target, so the re-layout sees it
  RESTORE_ON_LEAVE,     // a change sets the timer back to baseInterval
  PICK_NEAR_EITHER,     // still here and within NEAR_WALK in either axis: new target
  PICK_NEAR_BOTH,       // still here and within border in both axes: new target
};

// Pace of a state as a fraction of baseInterval (the interval while it lasts).
struct Pace {
  int times;   // baseInterval * times / per
  int per;
};

// Everything Decide needs of one state. A state with a pacing flag sets its own
// pace on its first Decide (flag set on entry, cleared on use).
struct StateStep {
  const Rule* rules;      // the state's table, or null for no rules
  int ruleCount;          // rows in it
  int Pet::*pendingFlag;  // pacing flag, or null for a state that sets no pace
  Pace pace;              // the pace the flag asks for
  After after;            // first thing after the rules
  After afterNext;        // second thing after the rules (RUN has two)
};

template <int N>
constexpr StateStep Rules(const Rule (&rules)[N], int Pet::*flag, Pace pace, After after,
                          After afterNext = After::NOTHING) {
  return {rules, N, flag, pace, after, afterNext};
}

constexpr Pace NO_PACE{1, 1};  // placeholder for states without a pacing flag

// Indexed by state number.
constexpr StateStep STEPS[ACTION_COUNT] = {
    Rules(STAND_RULES, nullptr, NO_PACE, After::PICK_ON_LEAVE),             // STAND
    Rules(WALK_RULES, nullptr, NO_PACE, After::PICK_NEAR_EITHER),           // WALK
    Rules(RUN_RULES, &Pet::pendingRun, Pace{1, 2}, After::RESTORE_ON_LEAVE,
          After::PICK_NEAR_BOTH),                                          // RUN: 55 ms
    Rules(CRY_RULES, nullptr, NO_PACE, After::NOTHING),                     // CRY
    Rules(DANCE_RULES, &Pet::pendingDance, Pace{4, 1}, After::RESTORE_ON_LEAVE),  // DANCE: 440 ms
    Rules(SIT_RULES, &Pet::pendingSit, Pace{2, 1}, After::RESTORE_ON_LEAVE),      // SIT: 220 ms
    Rules(SLEEP_RULES, &Pet::pendingSleep, Pace{4, 1}, After::RESTORE_ON_LEAVE),  // SLEEP: 440 ms
    {nullptr, 0, nullptr, NO_PACE, After::NOTHING, After::NOTHING},         // SHACK: only while held
    Rules(BARK_RULES, nullptr, NO_PACE, After::NOTHING),                    // BARK
    Rules(KD_RULES, nullptr, NO_PACE, After::NOTHING),                      // KD
    {nullptr, 0, nullptr, NO_PACE, After::NOTHING, After::NOTHING},         // SK: only while held
};

bool Holds(const Rule& rule, long long elapsed, int roll) {
  if (elapsed <= rule.timeBound) return false;
  switch (rule.roll) {
    case Roll::ANY: return true;
    case Roll::ABOVE: return roll > rule.bound;
    case Roll::BELOW: return roll < rule.bound;
  }
  return false;
}

// Runs what a state does after its rules. from is the state the step began in.
void RunAfter(Pet& p, After after, int from) {
  const bool changed = p.state != from;
  switch (after) {
    case After::NOTHING:
      break;
    case After::PICK_ON_LEAVE:
      if (changed) p.PickTarget(INPUT_FREE);
      break;
    case After::RESTORE_ON_LEAVE:
      if (changed) p.SetTickInterval(p.baseInterval);
      break;
    case After::PICK_NEAR_EITHER:
      if (!changed && (std::abs(p.posX - p.targetX) <= NEAR_WALK ||
                       std::abs(p.posY - p.targetY) <= NEAR_WALK)) {
        p.PickTarget(INPUT_FREE);
      }
      break;
    case After::PICK_NEAR_BOTH:
      if (!changed && std::abs(p.posX - p.targetX) <= p.border &&
          std::abs(p.posY - p.targetY) <= p.border) {
        p.PickTarget(INPUT_FREE);
      }
      break;
  }
}

}  // namespace

void Pet::Decide() {
  const int oldState = state;
  const int roll = RandomNext() % ROLL_RANGE;
  // E counts ticks at the normal pace, whatever the timer's real interval.
  const long long elapsed = static_cast<long long>(stateTicks) * baseInterval;

  if (state < 0 || state >= ACTION_COUNT) {
    state = STAND;  // an impossible state is handled as a change to STAND
  } else {
    const StateStep& step = STEPS[state];
    if (step.pendingFlag != nullptr && this->*step.pendingFlag == 1) {
      SetTickInterval(baseInterval * step.pace.times / step.pace.per);
      this->*step.pendingFlag = 0;
    }
    for (int i = 0; i < step.ruleCount; ++i) {
      if (Holds(step.rules[i], elapsed, roll)) {
        state = step.rules[i].next;
        break;
      }
    }
    RunAfter(*this, step.after, oldState);
    RunAfter(*this, step.afterNext, oldState);
  }

  moveMode = actionMoveMode[state];

  if (state != oldState) {
    if (STEPS[state].pendingFlag != nullptr) this->*STEPS[state].pendingFlag = 1;
    action = state;
    currentFrame = &actions[state];
    // An empty name belongs to an action that was never loaded: nothing to play.
    if (soundMode == OPTION_ON && actionSound[state][0] != NO_SOUND_MARK &&
        actionSound[state][0] != '\0') {
      PlaySoundA(actionSound[state], instance, SOUND_FLAGS);
    }
    if (actions[state].next == nullptr) {  // never show an action without frames
      currentFrame = &actions[STAND];
      action = STAND;
      state = STAND;
    }
    stateTicks = 0;
    ChangeActionSurfaces();
  } else if (moveMode == MOVE_TRAVEL) {
    AvoidNeighbours();
  }
}
