# Checks of Kibbo as an installed desktop program, on the native build's
# CTest, label "package". Included by cmake/native.cmake when KIBBO_TESTS is on.
# run_needs_only_its_group: `make run` configures and builds from the run group.
add_test(NAME package.run_needs_only_its_group
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/dist/tests/check-run-deps.py
                 ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/run-deps-check)
set_tests_properties(package.run_needs_only_its_group PROPERTIES LABELS package TIMEOUT 900)
