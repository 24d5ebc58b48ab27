# The X test kit: starting X servers (Xvfb, compositing managers, Weston with
# Xwayland) and child processes, pictures of the screen, rectangles. Linked by
# the X11 host's tests, the end-to-end tests and the checks under Wine.
include_guard(GLOBAL)
find_package(X11 REQUIRED)
find_package(PNG REQUIRED)
add_library(kibbo_testkit STATIC
  ${CMAKE_SOURCE_DIR}/testkit/picture.cpp
  ${CMAKE_SOURCE_DIR}/testkit/process.cpp
  ${CMAKE_SOURCE_DIR}/testkit/xclient.cpp
  ${CMAKE_SOURCE_DIR}/testkit/xserver.cpp)
target_include_directories(kibbo_testkit PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kibbo_testkit PUBLIC X11::X11 PNG::PNG)
# Each test scans whole screens: optimised even in the debug build.
target_compile_options(kibbo_testkit PRIVATE -O2)

# The kit's own tests (kibbo_test is defined further down native.cmake).
cmake_language(DEFER CALL kibbo_test testkit_tests DIRS testkit LIBS kibbo_testkit)
