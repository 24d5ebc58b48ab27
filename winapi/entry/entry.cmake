# The layer's entry points on the native build. Included by winapi/layer.cmake.
# winapi_main: the layer's main(), which calls the program's WinMain (every binary).
# winapi_kibbo_entry: kibbo's command line (--help, --version, --desktop,
# --autostart), read before the program's static initialisers; kibbo only.
add_library(winapi_main OBJECT ${CMAKE_SOURCE_DIR}/winapi/entry/main.cpp)
target_link_libraries(winapi_main PUBLIC winapi_core)

add_library(winapi_entry_options STATIC
  ${CMAKE_SOURCE_DIR}/winapi/entry/options.cpp ${CMAKE_SOURCE_DIR}/winapi/entry/autostart.cpp)
target_include_directories(winapi_entry_options PUBLIC ${CMAKE_SOURCE_DIR}/winapi)
target_compile_definitions(winapi_entry_options PRIVATE KIBBO_VERSION="${PROJECT_VERSION}")

# An object, so that the linker keeps the constructor that nothing calls.
add_library(winapi_kibbo_entry OBJECT ${CMAKE_SOURCE_DIR}/winapi/entry/kibbo_entry.cpp)
target_link_libraries(winapi_kibbo_entry PUBLIC winapi_entry_options)

# The tests: the option table and the autostart entry in-process, the real
# kibbo's answers as a process, and entry_probe, a program over the simulated
# desktop with kibbo's entry, which shows what the program's static
# initialisers and WinMain see.
if(KIBBO_TESTS)
  add_executable(entry_probe ${CMAKE_SOURCE_DIR}/winapi/entry/tests/probe/entry_probe.cpp)
  target_link_libraries(entry_probe PRIVATE winapi_kibbo_entry winapi_main winapi_sim winapi_core
                                            kibbo_res_embed)
  cmake_language(DEFER CALL kibbo_entry_tests)
endif()

function(kibbo_entry_tests)
  kibbo_test(entry_tests DIRS winapi/entry LIBS winapi_entry_options)
  find_program(KIBBO_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  find_program(KIBBO_GIO gio REQUIRED)
  target_compile_definitions(entry_tests PRIVATE
    KIBBO_PROGRAM="$<TARGET_FILE:kibbo>" KIBBO_ENTRY_PROBE="$<TARGET_FILE:entry_probe>"
    KIBBO_VERSION="${PROJECT_VERSION}"
    KIBBO_DESKTOP_FILE_VALIDATE="${KIBBO_DESKTOP_FILE_VALIDATE}" KIBBO_GIO="${KIBBO_GIO}")
  add_dependencies(entry_tests kibbo entry_probe)
endfunction()
