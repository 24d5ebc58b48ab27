# Native build: the resource set compiled to kibbo.res and embedded in every
# binary, our Win32 layer with its hosts, the program, the tests and benchmarks.
if(KIBBO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

enable_testing()
if(KIBBO_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# --- The resource set -------------------------------------------------------
# The test build compiles the resource script with windres (from MinGW's
# binutils) and checks that the compiled set committed beside it,
# resources/kibbo.res, is the same bytes; a build of the pet alone embeds that
# committed set, so building the pet needs nothing of MinGW.
set(KIBBO_COMMITTED_RES ${CMAKE_SOURCE_DIR}/resources/kibbo.res)
set(KIBBO_RES ${CMAKE_BINARY_DIR}/kibbo.res)
if(KIBBO_TESTS)
  kibbo_windres(${KIBBO_RES} res "Compiling the resource script into kibbo.res")
  # After a change to the script or the art: refreshes the committed set.
  add_custom_target(kibbo_res_update
    COMMAND ${CMAKE_COMMAND} -E copy ${KIBBO_RES} ${KIBBO_COMMITTED_RES}
    DEPENDS ${KIBBO_RES}
    COMMENT "Copying the compiled resource set to resources/kibbo.res")
  add_test(NAME resources.CommittedSetIsTheCompiledScript
    COMMAND sh -c "cmp \"$0\" \"$1\" || { echo 'resources/kibbo.res differs from the compiled script: cmake --build --preset native --target kibbo_res_update' >&2; exit 1; }"
            ${KIBBO_RES} ${KIBBO_COMMITTED_RES})
else()
  add_custom_command(
    OUTPUT ${KIBBO_RES}
    COMMAND ${CMAKE_COMMAND} -E copy ${KIBBO_COMMITTED_RES} ${KIBBO_RES}
    DEPENDS ${KIBBO_COMMITTED_RES}
    COMMENT "Taking the committed resource set")
endif()
add_custom_target(kibbo_res ALL DEPENDS ${KIBBO_RES})

# The .res is linked into the binaries as it is; the layer's resource lookups
# read it from kibbo_res_begin .. kibbo_res_end.
# Written only when it changes, so that reconfiguring relinks nothing.
set(KIBBO_RES_ASM ${CMAKE_BINARY_DIR}/kibbo_res_embed.S)
file(CONFIGURE OUTPUT ${KIBBO_RES_ASM} @ONLY CONTENT
"    .section .rodata
    .balign 16
    .globl kibbo_res_begin
    .globl kibbo_res_end
kibbo_res_begin:
    .incbin \"${KIBBO_RES}\"
kibbo_res_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
set_source_files_properties(${KIBBO_RES_ASM} PROPERTIES OBJECT_DEPENDS ${KIBBO_RES})
add_library(kibbo_res_embed STATIC ${KIBBO_RES_ASM})
add_dependencies(kibbo_res_embed kibbo_res)

# --- The Win32 layer ---------------------------------------------------------
# Host-independent DLL areas go into winapi_core; each host is its own library.
set(KIBBO_LAYER_DIRS kernel32 user32 gdi32 advapi32 winmm)
set(KIBBO_LAYER_SOURCES)
foreach(dir ${KIBBO_LAYER_DIRS})
  kibbo_glob_required(srcs "the layer's winapi/${dir}/ folder" ${CMAKE_SOURCE_DIR}/winapi/${dir}/*.cpp)
  list(APPEND KIBBO_LAYER_SOURCES ${srcs})
endforeach()
kibbo_glob_required(srcs "the layer's winapi/ folder" ${CMAKE_SOURCE_DIR}/winapi/*.cpp)
list(APPEND KIBBO_LAYER_SOURCES ${srcs})

# The reader of compiled .res files stands alone: the resource tests use it
# without the rest of the layer.
set(KIBBO_RESFILE_SOURCE ${CMAKE_SOURCE_DIR}/winapi/kernel32/resfile.cpp)
list(REMOVE_ITEM KIBBO_LAYER_SOURCES ${KIBBO_RESFILE_SOURCE})
kibbo_require_file(${KIBBO_RESFILE_SOURCE})
add_library(kibbo_resfile STATIC ${KIBBO_RESFILE_SOURCE})
target_include_directories(kibbo_resfile PUBLIC ${CMAKE_SOURCE_DIR}/winapi)

add_library(winapi_core STATIC ${KIBBO_LAYER_SOURCES})
target_include_directories(winapi_core PUBLIC ${CMAKE_SOURCE_DIR}/winapi/include
                                              ${CMAKE_SOURCE_DIR}/winapi)
target_link_libraries(winapi_core PUBLIC kibbo_resfile)
kibbo_include(${CMAKE_SOURCE_DIR}/winapi/layer.cmake)
kibbo_include(${CMAKE_SOURCE_DIR}/winapi/hosts/x11/x11.cmake)

# --- The program -------------------------------------------------------------
add_library(kibbo_program OBJECT ${KIBBO_PROGRAM_SOURCES})
target_include_directories(kibbo_program PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(kibbo_program PRIVATE ${KIBBO_PROGRAM_FLAGS})
target_compile_definitions(kibbo_program PRIVATE KIBBO_HOMEPAGE="${KIBBO_HOMEPAGE}")
target_link_libraries(kibbo_program PUBLIC winapi_core)

# The loops every drawn tick runs (the colour-key blend, bitmap rows, block
# transfers, the X11 pixel copies) are built for speed where the rest is built
# for size.
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/render/compose.cpp ${CMAKE_SOURCE_DIR}/winapi/gdi32/dib.cpp
    ${CMAKE_SOURCE_DIR}/winapi/gdi32/bitblt.cpp ${CMAKE_SOURCE_DIR}/winapi/gdi32/bitmap.cpp
    ${CMAKE_SOURCE_DIR}/winapi/hosts/x11/x11screen.cpp
    PROPERTIES COMPILE_OPTIONS -O2)
endif()

# --- Tests -------------------------------------------------------------------
# kibbo_test(NAME DIRS DIR... [LIBS lib...] [LABELLED SUITE LABEL]): one
# GoogleTest binary from DIR/tests/*.cpp. Every DIR must hold tests: a renamed
# folder is a configure error, never a suite that quietly stops running.
# LABELLED gives the tests of one suite a CTest label (ctest -L LABEL runs
# them, -LE LABEL leaves them out), and a check that the suite is still there.
function(kibbo_test name)
  if(NOT KIBBO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "DIRS;LIBS;LABELLED" ${ARGN})
  set(srcs)
  foreach(dir ${T_DIRS})
    kibbo_glob_required(s "${dir}/tests/, the tests of ${name}" ${CMAKE_SOURCE_DIR}/${dir}/tests/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/winapi)
  target_compile_definitions(${name} PRIVATE
    KIBBO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KIBBO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KIBBO_RES_PATH="${KIBBO_RES}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} kibbo_res)
  if(NOT T_LABELLED)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
    return()
  endif()
  list(GET T_LABELLED 0 suite)
  list(GET T_LABELLED 1 label)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${suite}.*"
                       WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${suite}.*"
                       WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${label})
  # A suite that was renamed or emptied would otherwise just stop running.
  add_test(NAME ${label}.suite_${suite}_is_there
           COMMAND ${name} --gtest_list_tests --gtest_filter=${suite}.*)
  set_tests_properties(${label}.suite_${suite}_is_there PROPERTIES
    LABELS ${label} PASS_REGULAR_EXPRESSION "(^|\n)${suite}\\.\n  [A-Za-z]")
endfunction()

if(KIBBO_TESTS)
  kibbo_include(${CMAKE_SOURCE_DIR}/resources/tests.cmake)
  kibbo_include(${CMAKE_SOURCE_DIR}/winapi/tests.cmake)
endif()
kibbo_include(${CMAKE_SOURCE_DIR}/cmake/program.cmake)
if(KIBBO_TESTS)
  kibbo_include(${CMAKE_SOURCE_DIR}/wine/wine-tests.cmake)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  kibbo_include(${CMAKE_SOURCE_DIR}/dist/tests.cmake)
  # The art generator reproduces the committed art byte for byte.
  kibbo_require_file(${CMAKE_SOURCE_DIR}/tools/artgen/artgen.py)
  add_test(NAME art.regenerates_committed_files
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/artgen/artgen.py --check
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()
