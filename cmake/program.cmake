# The program's executables and tests on the native build: kibbo-sim runs it
# over the simulated desktop, kibbo over X11. Each program folder's tests are a
# binary of their own.
if(KIBBO_TESTS)
  add_executable(kibbo-sim)
  target_link_libraries(kibbo-sim PRIVATE kibbo_program winapi_main winapi_sim winapi_core kibbo_res_embed)
  # The million-tick soak carries the label "soak".
  set(labelled_behaviour LABELLED Soak soak)
  foreach(dir app sprites render behaviour dialog)
    kibbo_test(${dir}_tests DIRS ${dir} LIBS kibbo_program winapi_sim winapi_core kibbo_res_embed
               ${labelled_${dir}})
    # Scenario runs start the real kibbo-sim as a process of its own.
    add_dependencies(${dir}_tests kibbo-sim)
  endforeach()
  # The shell's tests watch three calls of WinMain's through the linker's
  # --wrap (the class and window it asks for, failures of either, and every
  # message its window procedure hands on to DefWindowProcA): app/tests/spies.cpp.
  target_link_options(app_tests PRIVATE
    "LINKER:--wrap=_Z16RegisterClassExAPK14tagWNDCLASSEXA"
    "LINKER:--wrap=_Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv"
    "LINKER:--wrap=_Z14DefWindowProcAP6HWND__jml")
  # The home page host the build configured, which the launcher's tests
  # compare what OpenHomePage starts against.
  target_compile_definitions(dialog_tests PRIVATE KIBBO_CONFIGURED_HOMEPAGE="${KIBBO_HOMEPAGE}")
endif()
add_executable(kibbo)
target_link_libraries(kibbo PRIVATE kibbo_program winapi_kibbo_entry winapi_main winapi_x11 winapi_core
                                    kibbo_res_embed)
if(NOT KIBBO_SANITIZE)
  # The pet lives all session long: the C++ runtime goes into the binary,
  # where only the parts it uses are loaded, instead of the whole shared
  # library (about a megabyte more resident memory).
  # Unused functions of our code and of that runtime are left out, so the
  # code the pet runs lies closer together.
  target_link_options(kibbo PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections)
endif()
if(KIBBO_TESTS)
  kibbo_include(${CMAKE_SOURCE_DIR}/bench/bench.cmake)
  kibbo_include(${CMAKE_SOURCE_DIR}/e2e/e2e.cmake)
  kibbo_include(${CMAKE_SOURCE_DIR}/fuzz/fuzz.cmake)
endif()
