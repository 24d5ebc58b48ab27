# Installing Kibbo and packaging it. Included last by CMakeLists.txt.
# Linux: the binary, its desktop entry, its icon in the hicolor theme, its
# manual page and licence (`cmake --install build/release --prefix P`), and
# the Debian package (CPack DEB, `make deb`). Windows: kibbo-VERSION-windows.zip
# with kibbo.exe and a short text (CPack ZIP, `make zip`).
# The files themselves live in dist/; dist/tests.cmake checks the results.
include(GNUInstallDirs)
set(KIBBO_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KIBBO_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
set(KIBBO_MAINTAINER "Kibbo developers <kibbo@dogpaw.example>")
set(CPACK_PACKAGE_NAME kibbo)
set(CPACK_PACKAGE_VENDOR "the Kibbo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_SOURCE_DIR}/out)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small dog that lives on your desktop")
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
# The files made here are remade when their sources change.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/LICENSE ${KIBBO_DIST}/kibbo.6.in ${KIBBO_DIST}/debian/changelog.in
  ${KIBBO_DIST}/windows/README.txt.in)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # Windows readers expect CRLF line ends.
  configure_file(${KIBBO_DIST}/windows/README.txt.in ${KIBBO_DIST_OUT}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${KIBBO_DIST_OUT}/LICENSE.txt COPYONLY)
  file(READ ${KIBBO_DIST_OUT}/LICENSE.txt licence)
  string(REGEX REPLACE "\r?\n" "\r\n" licence "${licence}")
  file(WRITE ${KIBBO_DIST_OUT}/LICENSE.txt "${licence}")
  install(TARGETS kibbo RUNTIME DESTINATION .)
  install(FILES ${KIBBO_DIST_OUT}/README.txt ${KIBBO_DIST_OUT}/LICENSE.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kibbo-${PROJECT_VERSION}-windows)
  set(CPACK_STRIP_FILES OFF)  # kibbo.exe is linked without symbols already
  include(CPack)
  return()
endif()

# --- What `cmake --install` puts under the prefix ------------------------------
# Components: program (bin/kibbo) and licence (the LICENSE file) for a plain
# install; data (desktop entry, icons, manual page) for both; debian only in
# the Debian package, which follows Debian's layout for games (the binary in
# /usr/games) and has a copyright file and changelog instead of the licence.
install(TARGETS kibbo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS kibbo RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${KIBBO_DIST}/kibbo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT data)
foreach(size 16 32 48 64 128 256)
  install(FILES ${KIBBO_DIST}/icons/kibbo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kibbo.png COMPONENT data)
endforeach()

# gzip -n: no name or time stamp in the archive, so the same page gives the same bytes.
function(kibbo_gzip in out)
  execute_process(COMMAND gzip -9nc ${in} OUTPUT_FILE ${out} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${in}")
  endif()
endfunction()
configure_file(${KIBBO_DIST}/kibbo.6.in ${KIBBO_DIST_OUT}/kibbo.6 @ONLY)
kibbo_gzip(${KIBBO_DIST_OUT}/kibbo.6 ${KIBBO_DIST_OUT}/kibbo.6.gz)
install(FILES ${KIBBO_DIST_OUT}/kibbo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT data)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

# The Debian copyright file: the MIT licence (Debian's name for it is Expat)
# in the machine-readable format.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n(Copyright[^\n]*)\n\n" "" licence_text "${licence}")
set(licence_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "Copyright \\(c\\) " "" licence_copyright "${licence_copyright}")
string(STRIP "${licence_text}" licence_text)
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " licence_text "${licence_text}")
file(WRITE ${KIBBO_DIST_OUT}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kibbo
Upstream-Contact: ${KIBBO_MAINTAINER}

Files: *
Copyright: ${licence_copyright}
License: Expat
 ${licence_text}
")
configure_file(${KIBBO_DIST}/debian/changelog.in ${KIBBO_DIST_OUT}/changelog.Debian @ONLY)
kibbo_gzip(${KIBBO_DIST_OUT}/changelog.Debian ${KIBBO_DIST_OUT}/changelog.Debian.gz)
install(FILES ${KIBBO_DIST_OUT}/copyright ${KIBBO_DIST_OUT}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kibbo COMPONENT debian EXCLUDE_FROM_ALL)

# `make uninstall` removes what `make install` recorded (dist/uninstall.sh).

# --- The Debian package ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL data debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KIBBO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${KIBBO_HOMEPAGE}/")
# CPack puts the summary above this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kibbo is a small cartoon dog on your X11 desktop. It idles, walks and runs
to random spots, sits, sleeps, dances, barks and cries, and steers clear of
other Kibbos. Pick it up with the mouse and carry it about; a right click
opens its options (mute, always on top, quit).")
# Linked libraries come from dpkg-shlibdeps; FreeType, fontconfig and ALSA
# are opened with dlopen when the first text is drawn and the first sound
# plays, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfreetype6, libfontconfig1, libasound2")
# The dialog's face (細明體) is matched to AR PL UMing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-arphic-uming)
include(CPack)
