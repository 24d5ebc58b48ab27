# The Win32 layer's hosts and entry point on the native build.
# winapi_sim: the simulated desktop (every test, kibbo-sim).
# winapi_core gets its text libraries here too; winapi/entry/entry.cmake
# adds the entry points (main, and kibbo's command line).
if(KIBBO_TESTS)
  find_package(PNG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
endif()

# The layer draws the texts of dialogs and message boxes itself: faces found
# through fontconfig, glyphs rendered by FreeType. Both are opened when the
# first text is drawn (gdi32/font.cpp), so only their headers are used here.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
target_include_directories(winapi_core PUBLIC
  $<TARGET_PROPERTY:Freetype::Freetype,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Fontconfig::Fontconfig,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(winapi_core PUBLIC ${CMAKE_DL_LIBS})

# The simulated desktop serves the tests and kibbo-sim only.
if(KIBBO_TESTS)
  kibbo_glob_required(KIBBO_SIM_SOURCES "the simulated desktop's winapi/hosts/sim/ folder"
                      ${CMAKE_SOURCE_DIR}/winapi/hosts/sim/*.cpp)
  add_library(winapi_sim STATIC ${KIBBO_SIM_SOURCES})
  target_include_directories(winapi_sim PUBLIC ${CMAKE_SOURCE_DIR}/winapi)
  target_link_libraries(winapi_sim PUBLIC winapi_core PNG::PNG nlohmann_json::nlohmann_json)
endif()

# main() goes in as an object, so that the linker never drops it.
kibbo_include(${CMAKE_SOURCE_DIR}/winapi/entry/entry.cmake)
