# Fuzz targets (libFuzzer, clang) for the home page launcher's command cut and
# the dialog template reader. One CTest test builds them and runs each briefly;
# it is skipped when clang or its fuzzer runtime is missing.
find_program(KIBBO_SH sh)
if(KIBBO_SH)
  add_test(NAME fuzz.short_runs
           COMMAND ${KIBBO_SH} ${CMAKE_SOURCE_DIR}/fuzz/run-fuzzers.sh ${CMAKE_BINARY_DIR} 20
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(fuzz.short_runs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
