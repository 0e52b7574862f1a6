# One place for the options every Morvel target is built with.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# MORVEL_WERROR was this option's earlier name; a cache that still sets it keeps its choice.
if(DEFINED MORVEL_WERROR)
  set(morvel_warnings_as_errors_default ${MORVEL_WERROR})
else()
  set(morvel_warnings_as_errors_default ON)
endif()
option(MORVEL_WARNINGS_AS_ERRORS "Treat warnings as errors" ${morvel_warnings_as_errors_default})
option(MORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(WIN32)
  set(morvel_posix_backends OFF)
else()
  set(morvel_posix_backends ON)
endif()
option(MORVEL_WITH_QT "Build the Qt 6 desktop backend" ${morvel_posix_backends})
option(MORVEL_WITH_TERMINAL "Build the ncurses terminal backend" ${morvel_posix_backends})

add_library(morvel_options INTERFACE)
target_compile_options(morvel_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                                                -Wnon-virtual-dtor -Wformat=2 -Wformat-security)
if(MORVEL_WARNINGS_AS_ERRORS)
  target_compile_options(morvel_options INTERFACE -Werror)
endif()
# GCC 12 reports a false -Wrestrict on plain std::string assignments once
# they are inlined at -O2 and above (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(morvel_options INTERFACE -Wno-restrict)
endif()
if(MORVEL_SANITIZE)
  target_compile_options(morvel_options INTERFACE -fsanitize=address,undefined
                                                  -fno-sanitize-recover=undefined
                                                  -fno-omit-frame-pointer)
  target_link_options(morvel_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds each named folder's CMakeLists.txt.
macro(morvel_add_subdirectories)
  foreach(dir ${ARGN})
    # A folder named here without a build file is a mistake, not an option.
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endmacro()
