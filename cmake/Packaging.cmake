# The packages, made by CPack from the install rules (cmake/Install.cmake):
# two Debian packages, "morvel" and "morvel-qt".

set(CPACK_PACKAGE_NAME morvel)
set(CPACK_PACKAGE_VENDOR ${MORVEL_VENDOR})
set(CPACK_PACKAGE_CONTACT ${MORVEL_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/dist)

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
set(CPACK_COMPONENT_QT_DESCRIPTION
    "find files by name and content: desktop interface
Morvel walks the tree below a start folder and lists every file whose name
matches one of a few wildcards and, if asked, that contains a string, and
lets the matching lines be browsed and opened in an editor.

This package adds the desktop window (Qt 6), which Morvel opens when a
display is present, with its menu entry, icon and AppStream metadata.")

include(CPack)
