# Where an installed Morvel keeps its files. On POSIX systems the tree is
# relocatable under any prefix (GNUInstallDirs): the program finds its desktop
# module relative to itself. Components: "morvel" (the program with its
# terminal and script front ends, the man page, the docs) and "qt" (the
# desktop module and what a desktop lists: entry, icons, AppStream metadata).

set(morvel_packaging ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  # One folder: the program, its README and its licence, as the zip and the
  # installer hand them out.
  install(TARGETS morvel RUNTIME DESTINATION . COMPONENT morvel)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt COMPONENT morvel)
  # The licence, followed by the notices of the libraries linked into morvel.exe.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE morvel_licence)
  file(READ ${morvel_packaging}/windows/third-party-notices.txt morvel_notices)
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt "${morvel_licence}${morvel_notices}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/LICENSE ${morvel_packaging}/windows/third-party-notices.txt)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION . COMPONENT morvel)
  return()
endif()

install(TARGETS morvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT morvel)
if(TARGET morvel_qt_module)
  # A module for dlopen, not a library to link or run: no execute bits.
  install(TARGETS morvel_qt_module LIBRARY DESTINATION ${MORVEL_PRIVATE_LIBDIR} COMPONENT qt
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# The release date is the changelog's first entry's: the man page and the AppStream release
# show it.
set(morvel_months_of_year Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
file(STRINGS ${morvel_packaging}/debian/changelog.in morvel_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT morvel_trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/debian/changelog.in: no date in the first entry's trailer")
endif()
math(EXPR morvel_day "${CMAKE_MATCH_1}")
set(morvel_year ${CMAKE_MATCH_3})
list(FIND morvel_months_of_year ${CMAKE_MATCH_2} morvel_month)
if(morvel_month LESS 0)
  message(FATAL_ERROR "packaging/debian/changelog.in: no month ${CMAKE_MATCH_2}")
endif()
math(EXPR morvel_month "${morvel_month} + 1")
if(morvel_month LESS 10)
  set(morvel_month "0${morvel_month}")
endif()
if(morvel_day LESS 10)
  set(morvel_day "0${morvel_day}")
endif()
set(MORVEL_RELEASE_DATE "${morvel_year}-${morvel_month}-${morvel_day}")

# Man pages and changelogs are installed compressed, without a timestamp, so
# that two builds of one tree give the same bytes.
function(morvel_gzip target source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND gzip -9n -c ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/docs/morvel.1.in ${PROJECT_BINARY_DIR}/packaging/morvel.1 @ONLY)
set(morvel_man_page ${PROJECT_BINARY_DIR}/packaging/morvel.1.gz)
morvel_gzip(morvel_man_page ${PROJECT_BINARY_DIR}/packaging/morvel.1 ${morvel_man_page})
install(FILES ${morvel_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT morvel)

# Who answers for the packages: the changelog's trailer and the packages' Maintainer field.
set(MORVEL_PACKAGE_MAINTAINER "Quenlith <morvel@quenlith.example>"
    CACHE STRING "Name and address for the packages' Maintainer field and changelog")

# The Debian changelog: its entries are the release history, the version of
# its first entry comes from the identity values.
configure_file(${morvel_packaging}/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
               @ONLY)
set(morvel_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
morvel_gzip(morvel_changelog ${PROJECT_BINARY_DIR}/packaging/changelog ${morvel_changelog})

# Each package carries its own copyright file and changelog, as Debian asks, and the program's
# package the README and the guides, compressed as Debian does with documents of this size.
set(morvel_doc_files ${morvel_packaging}/debian/copyright ${morvel_changelog})
install(FILES ${morvel_doc_files} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvel
        COMPONENT morvel)
foreach(document README.md docs/scripting.md docs/terminal.md)
  get_filename_component(name ${document} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  morvel_gzip(morvel_doc_${name} ${PROJECT_SOURCE_DIR}/${document} ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvel COMPONENT morvel)
endforeach()
if(NOT TARGET morvel_qt_module)
  return()
endif()
install(FILES ${morvel_doc_files} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvel-qt
        COMPONENT qt)
install(FILES ${morvel_packaging}/debian/morvel-qt.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME morvel-qt COMPONENT qt)

install(FILES ${morvel_packaging}/linux/${MORVEL_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT qt)
install(FILES ${morvel_packaging}/icons/morvel.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT qt)
install(DIRECTORY ${morvel_packaging}/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor COMPONENT qt)

# The AppStream release is the changelog's first entry.
configure_file(${morvel_packaging}/linux/${MORVEL_DESKTOP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${MORVEL_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${MORVEL_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT qt)
