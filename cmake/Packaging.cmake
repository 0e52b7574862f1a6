# The packages, made by CPack from the install rules (cmake/Install.cmake):
# on POSIX systems two Debian packages, "morvel" and "morvel-qt"; on Windows
# the zip. tools/package drives it and adds the Windows installer
# (packaging/windows/morvel.nsi.in, configured here).

set(CPACK_PACKAGE_NAME morvel)
set(CPACK_PACKAGE_VENDOR ${MORVEL_VENDOR})
set(CPACK_PACKAGE_CONTACT ${MORVEL_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/dist)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VERSION ${MORVEL_VERSION_TEXT})
  set(CPACK_PACKAGE_FILE_NAME morvel-${MORVEL_VERSION_TEXT}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  # The installer's script, with the version and the names from the identity values.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/morvel.nsi.in
                 ${PROJECT_BINARY_DIR}/packaging/morvel.nsi @ONLY)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${MORVEL_DEBIAN_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL morvel)
if(TARGET morvel_qt_module)
  list(APPEND CPACK_COMPONENTS_ALL qt)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MORVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies are what the binaries link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_MORVEL_PACKAGE_NAME morvel)
set(CPACK_COMPONENT_MORVEL_DESCRIPTION
    "find files by name and content, and browse the matching lines
Morvel walks the tree below a start folder and lists every file whose name
matches one of a few wildcards and, if asked, that contains a string. Each
listed file opens up into its numbered matching lines, each line widens into
its context one line at a time, and the file opens in an editor. The last
search, a history of start folders and the editor are remembered.

This package holds the program with its terminal interface (ncurses) and its
line-based script driver. Install morvel-qt for the desktop window.")

set(CPACK_DEBIAN_QT_PACKAGE_NAME morvel-qt)
set(CPACK_DEBIAN_QT_PACKAGE_DEPENDS "morvel (= ${MORVEL_DEBIAN_VERSION})")
# The desktop's default editor is xdg-open where it is installed; without it
# Morvel falls back to a terminal editor inside the terminal emulator.
set(CPACK_DEBIAN_QT_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_QT_DESCRIPTION
    "find files by name and content: desktop interface
Morvel walks the tree below a start folder and lists every file whose name
matches one of a few wildcards and, if asked, that contains a string, and
lets the matching lines be browsed and opened in an editor.

This package adds the desktop window (Qt 6), which Morvel opens when a
display is present, with its menu entry, icon and AppStream metadata.")

include(CPack)
