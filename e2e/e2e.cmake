# End-to-end tests: the real kibbo on private Xvfb servers, driven by xdotool,
# checked through X itself and through the trace it writes (KIBBO_TRACE).
# Included by cmake/program.cmake; building e2e_tests builds kibbo first.
if(TARGET kibbo)
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  pkg_check_modules(KIBBO_E2E_X11 REQUIRED IMPORTED_TARGET x11)
  file(GLOB KIBBO_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/e2e/*.cpp)
  add_executable(e2e_tests ${KIBBO_E2E_SOURCES})
  # KIBBO_E2E_PROGRAM in the environment runs the tests against another build.
  target_compile_definitions(e2e_tests PRIVATE KIBBO_E2E_PROGRAM="$<TARGET_FILE:kibbo>")
  target_link_libraries(e2e_tests PRIVATE PkgConfig::KIBBO_E2E_X11 nlohmann_json::nlohmann_json
                                          GTest::gtest GTest::gtest_main)
  # Each sample scans whole screens: optimised even in the debug build.
  target_compile_options(e2e_tests PRIVATE -O2)
  add_dependencies(e2e_tests kibbo)
  gtest_discover_tests(e2e_tests DISCOVERY_MODE PRE_TEST TEST_PREFIX "e2e."
                       WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 180 LABELS e2e)
endif()
