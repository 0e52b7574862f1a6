# Reads the program's identity values from res/identity.h, the one place that
# holds them, so that the build, the packages and the Windows resources never
# repeat the version by hand.
#
# Sets MORVEL_PRODUCT_NAME ("Morvel"), MORVEL_VENDOR ("Quenlith"),
# MORVEL_VERSION_MAJOR, MORVEL_VERSION_MINOR, MORVEL_VERSION_SUFFIX ("b1"),
# MORVEL_VERSION_TEXT ("1.0b1", as the program shows it) and
# MORVEL_DEBIAN_VERSION ("1.0~b1", so that a later "1.0" sorts above it), and
# MORVEL_DESKTOP_ID, the name of the desktop entry and the AppStream component,
# which the desktop interface gives its windows so that desktops match them.

set(morvel_identity_header ${CMAKE_CURRENT_LIST_DIR}/../res/identity.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${morvel_identity_header})
file(READ ${morvel_identity_header} morvel_identity)

function(morvel_identity_value out name kind)
  if(kind STREQUAL "int")
    set(value_regex "([0-9]+)")
  else()
    set(value_regex "\"([^\"]*)\"")
  endif()
  if(NOT morvel_identity MATCHES "inline constexpr [a-z ]+\\*? ?${name} = ${value_regex};")
    message(FATAL_ERROR "res/identity.h: no value for ${name}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

morvel_identity_value(MORVEL_PRODUCT_NAME kProductName string)
morvel_identity_value(MORVEL_VENDOR kRegistryKey string)
morvel_identity_value(MORVEL_VERSION_MAJOR kMajorVersion int)
morvel_identity_value(MORVEL_VERSION_MINOR kMinorVersion int)
morvel_identity_value(MORVEL_VERSION_SUFFIX kReleaseSuffix string)

set(MORVEL_VERSION_TEXT "${MORVEL_VERSION_MAJOR}.${MORVEL_VERSION_MINOR}${MORVEL_VERSION_SUFFIX}")
if(MORVEL_VERSION_SUFFIX STREQUAL "")
  set(MORVEL_DEBIAN_VERSION "${MORVEL_VERSION_MAJOR}.${MORVEL_VERSION_MINOR}")
else()
  # A pre-release: "~" sorts before everything, so 1.0~b1 < 1.0.
  set(MORVEL_DEBIAN_VERSION
      "${MORVEL_VERSION_MAJOR}.${MORVEL_VERSION_MINOR}~${MORVEL_VERSION_SUFFIX}")
endif()

set(MORVEL_DESKTOP_ID "com.quenlith.morvel")
