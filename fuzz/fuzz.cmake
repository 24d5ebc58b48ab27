# Fuzz targets (libFuzzer, clang) for the home page launcher's command cut and
# the dialog template reader. One CTest test, label "fuzz", builds them and
# runs each briefly; it fails when clang or its fuzzer runtime is missing
# (scripts/install-deps test installs both).
find_program(KIBBO_SH sh REQUIRED)
kibbo_require_file(${CMAKE_SOURCE_DIR}/fuzz/run-fuzzers.sh)
add_test(NAME fuzz.short_runs
         COMMAND ${KIBBO_SH} ${CMAKE_SOURCE_DIR}/fuzz/run-fuzzers.sh ${CMAKE_BINARY_DIR} 20
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(fuzz.short_runs PROPERTIES LABELS fuzz TIMEOUT 600)
