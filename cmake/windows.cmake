# kibbo.exe: the program's sources and the resource script, linked against the
# system DLLs the program calls and nothing else. Start at add_executable(kibbo);
# wine/CMakeLists.txt adds the probe and the unit tests that run under Wine.
set(KIBBO_RES_OBJ ${CMAKE_BINARY_DIR}/kibbo-res.o)
kibbo_windres(${KIBBO_RES_OBJ} coff "Compiling the resource script for kibbo.exe")
add_custom_target(kibbo_res_obj DEPENDS ${KIBBO_RES_OBJ})

# Small: MinSizeRel's -Os, every function and datum in its own section so the
# linker drops what nothing calls, and no symbol table.
set(KIBBO_WINDOWS_SIZE_FLAGS -ffunction-sections -fdata-sections)
set(KIBBO_WINDOWS_SIZE_LINK -Wl,--gc-sections -s)

# Everything of the C++ run-time is linked in, so the exe needs no DLL beyond
# the system's own: user32, gdi32, kernel32, advapi32, winmm and msvcrt.
set(KIBBO_WINDOWS_RUNTIME_LINK -static-libgcc -static-libstdc++)
set(KIBBO_WINDOWS_SYSTEM_LIBS user32 gdi32 kernel32 advapi32 winmm)

add_executable(kibbo WIN32 ${KIBBO_PROGRAM_SOURCES} ${KIBBO_RES_OBJ})
add_dependencies(kibbo kibbo_res_obj)
target_include_directories(kibbo PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kibbo PRIVATE ${KIBBO_PROGRAM_FLAGS} ${KIBBO_WINDOWS_SIZE_FLAGS})
target_compile_definitions(kibbo PRIVATE KIBBO_HOMEPAGE="${KIBBO_HOMEPAGE}")
target_link_options(kibbo PRIVATE -mwindows ${KIBBO_WINDOWS_RUNTIME_LINK}
                    ${KIBBO_WINDOWS_SIZE_LINK})
target_link_libraries(kibbo PRIVATE ${KIBBO_WINDOWS_SYSTEM_LIBS})

kibbo_require_file(${CMAKE_SOURCE_DIR}/wine/CMakeLists.txt)
add_subdirectory(wine)
