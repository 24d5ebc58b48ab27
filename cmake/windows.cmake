# kibbo.exe: the program's sources and the resource script, linked against the
# system DLLs the program calls and nothing else.
set(KIBBO_RES_OBJ ${CMAKE_BINARY_DIR}/kibbo-res.o)
add_custom_command(
  OUTPUT ${KIBBO_RES_OBJ}
  COMMAND ${KIBBO_WINDRES} -c 65001 -I ${CMAKE_SOURCE_DIR}/resources
          -i ${CMAKE_SOURCE_DIR}/resources/kibbo.rc -O coff -o ${KIBBO_RES_OBJ}
  DEPENDS ${KIBBO_RESOURCE_FILES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources
  COMMENT "Compiling the resource script for kibbo.exe")

if(KIBBO_PROGRAM_SOURCES)
  add_executable(kibbo WIN32 ${KIBBO_PROGRAM_SOURCES} ${KIBBO_RES_OBJ})
  target_include_directories(kibbo PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(kibbo PRIVATE ${KIBBO_PROGRAM_FLAGS})
  target_compile_definitions(kibbo PRIVATE KIBBO_HOMEPAGE="${KIBBO_HOMEPAGE}")
  target_link_options(kibbo PRIVATE -mwindows -static-libgcc -static-libstdc++ -s)
  target_link_libraries(kibbo PRIVATE user32 gdi32 kernel32 advapi32 winmm)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/wine/CMakeLists.txt)
  add_subdirectory(wine)
endif()
