// Pet::Decide on the simulated desktop only, beside the suite both builds run
// (decide_suite.cpp): the sounds that changes to CRY, BARK and KD play, heard
// in the trace with the sound on and off. The roll R is set by seeding the
// generator.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "behaviour/tests/decide_suite.h"

namespace petdrive {
namespace {

TEST_F(Decide, ChangesToCryBarkAndKdPlayTheirSoundUnlessMuted) {
  const struct {
    RuleCase change;
    const char* sound;  // "" for none
  } cases[] = {
      {{STAND, 11, 97, CRY}, "IDR_WAVE2"},  {{SIT, 19, 91, CRY}, "IDR_WAVE2"},
      {{KD, 19, 61, CRY}, "IDR_WAVE2"},     {{STAND, 11, 36, KD}, "IDR_WAVE1"},
      {{SLEEP, 5, 51, KD}, "IDR_WAVE1"},    {{DANCE, 10, 91, BARK}, "IDR_WAVE1"},
      {{STAND, 11, 94, DANCE}, ""},         {{STAND, 11, 91, SIT}, ""},
      {{STAND, 11, 86, SLEEP}, ""},         {{STAND, 11, 71, WALK}, ""},
      {{STAND, 11, 51, RUN}, ""},           {{CRY, 15, 9, STAND}, ""},
      {{CRY, 15, 20, CRY}, ""},  // no change, no sound
  };
  for (int mode : {OPTION_ON, OPTION_OFF, OPTION_ON}) {
    pet.SetSoundMode(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(Describe(c.change) + (mode == OPTION_ON ? " sound on" : " muted"));
      Prepare(c.change.state, c.change.k);
      WatchDecideWithRoll(c.change.roll);
      ASSERT_EQ(pet.state, c.change.want);
      std::vector<std::string> want;
      if (mode == OPTION_ON && *c.sound) want.push_back(c.sound);
      const auto heard = View().Sounds();
      ASSERT_TRUE(heard.has_value()) << "the simulated desktop hears every sound";
      EXPECT_EQ(*heard, want);
    }
  }
}

}  // namespace
}  // namespace petdrive
