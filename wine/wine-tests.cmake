# The checks of the Windows build, on the native build's CTest: kibbo.exe's shape
# and imports (objdump), its unit tests run under Wine, and the pet itself under
# Wine on Xvfb. They read the Windows preset's output in build/windows, which
# `make test` builds first. All carry the label "wine" (ctest -LE wine skips them).
set(KIBBO_WINDOWS_BUILD_DIR ${CMAKE_SOURCE_DIR}/build/windows)
set(KIBBO_WINE_SHOTS_DIR ${CMAKE_BINARY_DIR}/wine-shots)
set(KIBBO_WINE_SCRIPTS ${CMAKE_SOURCE_DIR}/wine)

find_program(KIBBO_MINGW_CXX i686-w64-mingw32-g++ REQUIRED)
find_program(KIBBO_MINGW_OBJDUMP i686-w64-mingw32-objdump REQUIRED)
include(${CMAKE_SOURCE_DIR}/testkit/testkit.cmake)

# Helpers shared by the native checks: the probe, over the test kit (child
# processes, the screen, pictures).
add_library(wine_e2e_support STATIC ${KIBBO_WINE_SCRIPTS}/e2e/probe_client.cpp
                                    ${KIBBO_WINE_SCRIPTS}/e2e/pet_frames.cpp)
target_include_directories(wine_e2e_support PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(wine_e2e_support PUBLIC
  KIBBO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KIBBO_WINDOWS_BUILD_DIR="${KIBBO_WINDOWS_BUILD_DIR}"
  KIBBO_WINE_SHOTS_DIR="${KIBBO_WINE_SHOTS_DIR}")
target_link_libraries(wine_e2e_support PUBLIC kibbo_testkit)
# Judging a picture scans it many times over: optimised even in the debug build.
set_source_files_properties(${KIBBO_WINE_SCRIPTS}/e2e/pet_frames.cpp PROPERTIES COMPILE_OPTIONS -O2)

# --- kibbo.exe's shape: no Wine needed ---------------------------------------
add_executable(wine_exe_tests ${KIBBO_WINE_SCRIPTS}/exe/exe_test.cpp)
target_compile_definitions(wine_exe_tests PRIVATE
  KIBBO_MINGW_OBJDUMP="${KIBBO_MINGW_OBJDUMP}"
  KIBBO_MINGW_CXX="${KIBBO_MINGW_CXX}"
  KIBBO_NATIVE_CXX="${CMAKE_CXX_COMPILER}"
  KIBBO_LAYER_INCLUDE_DIR="${CMAKE_SOURCE_DIR}/winapi/include")
target_link_libraries(wine_exe_tests PRIVATE wine_e2e_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(wine_exe_tests TEST_PREFIX "wine." DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS wine TIMEOUT 300)

# The judgement of pictures of the pet's window, on pictures made in memory.
add_executable(wine_picture_judge_tests ${KIBBO_WINE_SCRIPTS}/e2e/pet_frames_test.cpp)
target_link_libraries(wine_picture_judge_tests PRIVATE wine_e2e_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(wine_picture_judge_tests TEST_PREFIX "wine." DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS wine TIMEOUT 300)

# --- Under Wine ----------------------------------------------------------------
# Every Wine run shares one prefix (build/wine/prefix): made once here and
# reused while current; the runs take turns on it.
add_test(NAME wine.prefix COMMAND ${KIBBO_WINE_SCRIPTS}/make-prefix.sh)
set_tests_properties(wine.prefix PROPERTIES
  FIXTURES_SETUP wine_prefix RESOURCE_LOCK wine_prefix LABELS wine TIMEOUT 900)

# kibbo_wine_session_test(NAME DEPTH COMMAND...): COMMAND inside a Wine session
# of its own, on an Xvfb screen of DEPTH bits per pixel.
function(kibbo_wine_session_test name depth)
  add_test(NAME ${name}
           COMMAND ${KIBBO_WINE_SCRIPTS}/run-in-session.sh --depth ${depth} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine_prefix LABELS wine TIMEOUT 600)
endfunction()

# The Windows unit tests, at two display depths: resource lookups and the
# colour key on the display's own bitmaps.
foreach(depth 16 24)
  kibbo_wine_session_test(wine.unit_tests.depth${depth} ${depth}
    --wine -- ${KIBBO_WINDOWS_BUILD_DIR}/wine/kibbo_wine_tests.exe)
endforeach()

# The program's own code built for Windows (generator, steps, targets, Decide
# on a started pet, the blend on the display's bitmaps), at both depths.
foreach(depth 16 24)
  kibbo_wine_session_test(wine.program_tests.depth${depth} ${depth}
    --wine -- ${KIBBO_WINDOWS_BUILD_DIR}/wine/kibbo_wine_program_tests.exe)
endforeach()

# The pet, end to end. One run of the whole binary: its tests share one pet.
add_executable(wine_e2e_tests ${KIBBO_WINE_SCRIPTS}/e2e/pet_on_wine_test.cpp)
target_link_libraries(wine_e2e_tests PRIVATE wine_e2e_support GTest::gtest GTest::gtest_main)
kibbo_wine_session_test(wine.pet_end_to_end 24 -- $<TARGET_FILE:wine_e2e_tests>)

# The pet photographed through still and moving phases, in a session of its
# own: each picture of its window against the desktop and its frames.
add_executable(wine_picture_tests ${KIBBO_WINE_SCRIPTS}/e2e/pictures_on_wine_test.cpp)
target_link_libraries(wine_picture_tests PRIVATE wine_e2e_support GTest::gtest GTest::gtest_main)
# Its control is the Linux pet that users run, as the end-to-end checks run it.
if(DEFINED KIBBO_E2E_PROGRAM)
  set(KIBBO_PICTURES_NATIVE_PET ${KIBBO_E2E_PROGRAM})
else()
  set(KIBBO_PICTURES_NATIVE_PET ${CMAKE_SOURCE_DIR}/build/release/kibbo)
endif()
target_compile_definitions(wine_picture_tests PRIVATE KIBBO_NATIVE_PET="${KIBBO_PICTURES_NATIVE_PET}")
kibbo_wine_session_test(wine.pet_pictures 24 -- $<TARGET_FILE:wine_picture_tests>)
