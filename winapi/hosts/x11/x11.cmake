# The X11 host: winapi_x11 (Xlib with MIT-SHM from libXext, RandR's monitors
# from libXrandr, ALSA for sound) and its tests, which start their own Xvfb
# servers. Included by native.cmake.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(KIBBO_X11 REQUIRED IMPORTED_TARGET x11 xext xrandr)
# ALSA is opened at the first sound (x11sound.cpp): only its headers are used.
pkg_check_modules(KIBBO_ALSA REQUIRED alsa)
# The tests read the cursor on the screen back through XFixes.
pkg_check_modules(KIBBO_XFIXES REQUIRED IMPORTED_TARGET xfixes)

file(GLOB KIBBO_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/winapi/hosts/x11/*.cpp)
add_library(winapi_x11 STATIC ${KIBBO_X11_SOURCES})
target_include_directories(winapi_x11 PUBLIC ${CMAKE_SOURCE_DIR}/winapi)
target_include_directories(winapi_x11 PRIVATE ${KIBBO_ALSA_INCLUDE_DIRS})
target_link_libraries(winapi_x11 PUBLIC PkgConfig::KIBBO_X11 Threads::Threads)
if(TARGET winapi_core)
  target_link_libraries(winapi_x11 PUBLIC winapi_core)
endif()

# The tests start their servers through the test kit. kibbo_test is defined
# further down native.cmake: the call waits for the end of the directory.
if(KIBBO_TESTS)
  include(${CMAKE_SOURCE_DIR}/testkit/testkit.cmake)
endif()
if(TARGET winapi_core)
  # winapi_x11 twice: its see-through code reads the program's bitmaps through
  # gdi32, whose drawing calls come back to the host (TheHost) in winapi_x11.
  cmake_language(DEFER CALL kibbo_test x11_tests DIRS winapi/hosts/x11
                 LIBS winapi_x11 winapi_core winapi_x11 kibbo_res_embed kibbo_testkit
                      PkgConfig::KIBBO_XFIXES)
else()
  cmake_language(DEFER CALL kibbo_test x11_tests DIRS winapi/hosts/x11
                 LIBS winapi_x11 kibbo_res_embed kibbo_testkit PkgConfig::KIBBO_XFIXES)
endif()
