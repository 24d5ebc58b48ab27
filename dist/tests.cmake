# Checks of Kibbo as an installed desktop program, on the native build's
# CTest, label "package". Included by cmake/native.cmake when KIBBO_TESTS is on.
# They read the release build's kibbo (build/release, which `make test` builds
# with `make kibbo`) and the Windows build (build/windows); install and deb
# take turns on build/release.
set(KIBBO_DIST_TESTS ${CMAKE_SOURCE_DIR}/dist/tests)
find_program(KIBBO_BASH bash REQUIRED)

# The run group's packages are all that configuring and building kibbo use.
add_test(NAME package.run_needs_only_its_group
         COMMAND ${Python3_EXECUTABLE} ${KIBBO_DIST_TESTS}/check-run-deps.py
                 ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/run-deps-check)
set_tests_properties(package.run_needs_only_its_group PROPERTIES LABELS package TIMEOUT 900)

foreach(check install deb zip)
  add_test(NAME package.${check}
           COMMAND ${KIBBO_BASH} ${KIBBO_DIST_TESTS}/check-${check}.sh ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
  set_tests_properties(package.${check} PROPERTIES LABELS package TIMEOUT 600)
endforeach()
set_tests_properties(package.install package.deb PROPERTIES RESOURCE_LOCK build_release)
