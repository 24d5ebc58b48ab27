# Tests of the Win32 layer: one binary over the simulated desktop, with the
# real resource set linked in. winmm has no folder of tests: PlaySoundA's
# WAVE lookups are checked with the other resource lookups in kernel32/tests.
if(KIBBO_TESTS)
  include(${CMAKE_SOURCE_DIR}/testkit/testkit.cmake)  # pictures, for the dialog's font worlds
endif()
kibbo_test(winapi_tests DIRS winapi winapi/kernel32 winapi/user32 winapi/gdi32 winapi/advapi32 winapi/hosts/sim
           LIBS winapi_sim winapi_core kibbo_res_embed kibbo_testkit)
