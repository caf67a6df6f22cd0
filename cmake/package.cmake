# The version header, what `cmake --install` puts where, and the Debian
# package CPack makes of it (scripts/package).
include(GNUInstallDirs)

# Every program's --version prints project()'s version (app/shared).
configure_file(cmake/version.h.in ${CMAKE_BINARY_DIR}/generated/pentra2_version.h @ONLY)

configure_file(packaging/pentra2-start.in ${CMAKE_BINARY_DIR}/pentra2-start @ONLY)

# Man pages and the Debian changelog go in compressed, as Debian installs them.
set(PAGES pentra2 pentra2-start pentra2-headless pentra2-pic)
set(COMPRESSED)
foreach(page ${PAGES})
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 > ${gz}
    DEPENDS packaging/man/${page}.1 VERBATIM)
  list(APPEND COMPRESSED ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The copyright file in Debian's machine-readable form, with the licence
# texts taken from their files: from the line that starts with FIRST on,
# each line indented, blank lines as " ." (replaced twice, as the matches in
# a run of blank lines overlap), rules of dashes left out.
function(debian_licence_text var file first)
  file(READ ${file} text)
  string(FIND "${text}" "${first}" start)
  string(SUBSTRING "${text}" ${start} -1 text)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "-----+\n" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
debian_licence_text(FONT_LICENSE src/device/FONT-LICENSE.txt "SIL OPEN FONT LICENSE")
# The program's own licence, the MIT licence of LICENSE (Debian's name for
# it is Expat).
debian_licence_text(MIT_LICENSE LICENSE "Permission is hereby granted")
configure_file(packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS src/device/FONT-LICENSE.txt LICENSE)

configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CHANGELOG}
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/changelog > ${CHANGELOG}
  DEPENDS ${CMAKE_BINARY_DIR}/changelog VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED} ${CHANGELOG})

if(PENTRA2_WINDOW)
  install(TARGETS pentra2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS pentra2-headless pentra2-pic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/pentra2-start DESTINATION ${CMAKE_INSTALL_BINDIR})
# The launcher copies the title image from here into a new drawing folder.
install(DIRECTORY pxdat/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pentra2/pxdat)
install(FILES packaging/pentra2.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon at each size of the hicolor theme: packaging/pentra2.png is the
# 256-pixel one (the 64-pixel drawing enlarged); the smaller ones were made
# from it once with ImageMagick, -sample for 64 and 128, -filter box -resize
# below that, and -strip.
install(FILES packaging/pentra2.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
foreach(size 16 24 32 48 64 128)
  install(FILES packaging/icons/pentra2-${size}.png RENAME pentra2.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES README.md ${CMAKE_BINARY_DIR}/copyright src/device/FONT-LICENSE.txt ${CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links to docs/ work in the installed copy too.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pentra2)
# The project itself, at the reserved example.org domain until it has an
# address of its own; the changelog names the same.
set(CPACK_PACKAGE_CONTACT "Pentra 2 developers <pentra2@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven 256-colour pixel drawing program")
set(CPACK_PACKAGE_DESCRIPTION
  "Pentra 2 draws on an emulated 320x200 VGA screen with 256 colours, driven
by the keyboard alone: a one-pixel cursor, rubber-band lines, circles,
column fills and shades. Pictures are saved as text files of numbers and
loaded back. pentra2-start makes a drawing folder in ~/Pentra2 and starts
the program there; pentra2-pic converts pictures to and from PNG;
pentra2-headless runs the program with scripted keys.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The package test builds the package from this build, so it needs the
# window program and a build without sanitizers.
if(PENTRA2_TESTS AND PENTRA2_WINDOW AND NOT PENTRA2_SANITIZE)
  add_test(NAME package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
    $<TARGET_FILE:pentra2-headless> ${CMAKE_SOURCE_DIR})
endif()
