# End-to-end tests: the real kibbo on X servers that the test kit starts
# (Xvfb, compositing managers, Weston with Xwayland), driven by xdotool,
# checked through X, through pictures of the screen and through the trace it
# writes (KIBBO_TRACE). Included by cmake/program.cmake; building e2e_tests
# builds the native kibbo first. The checks on real desktops run the release
# kibbo that users run, which `make test` builds first.
set(KIBBO_E2E_PROGRAM ${CMAKE_SOURCE_DIR}/build/release/kibbo CACHE FILEPATH
    "The kibbo (release build) that the end-to-end checks on real desktops run")
if(TARGET kibbo)
  find_package(nlohmann_json 3 REQUIRED)
  include(${CMAKE_SOURCE_DIR}/testkit/testkit.cmake)
  file(GLOB KIBBO_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/e2e/*.cpp)
  add_executable(e2e_tests ${KIBBO_E2E_SOURCES})
  # KIBBO_E2E_PROGRAM in the environment runs every test against another build.
  target_compile_definitions(e2e_tests PRIVATE
    KIBBO_E2E_SANITIZED="$<TARGET_FILE:kibbo>"
    KIBBO_E2E_RELEASE="${KIBBO_E2E_PROGRAM}"
    KIBBO_E2E_PICTURES="${CMAKE_BINARY_DIR}/e2e-pictures"
    KIBBO_E2E_FRAMES="${CMAKE_SOURCE_DIR}/resources/frames")
  target_link_libraries(e2e_tests PRIVATE kibbo_testkit nlohmann_json::nlohmann_json
                                          GTest::gtest GTest::gtest_main)
  # Each sample scans whole screens: optimised even in the debug build.
  target_compile_options(e2e_tests PRIVATE -O2)
  add_dependencies(e2e_tests kibbo)
  gtest_discover_tests(e2e_tests DISCOVERY_MODE PRE_TEST TEST_PREFIX "e2e."
                       WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 180 LABELS e2e)
endif()
