# What a build for another machine takes from this one.
#
# The tools that run during the build (the resource generator, the built-in document converter,
# the song generator) cannot run when built for the other machine, so a second build of this
# source tree for the build machine makes them, and the cross build uses them as imported programs
# under the same target names. The folders that define those programs skip their own definition
# when the target exists.
include(ExternalProject)

set(ZARVIK_HOST_TOOLS zarvik-resgen zarvik-builtin-document zarvik_song_generator)
# A Release build of this source for the build machine, without tests, that exists already (the
# test command's default-generator build) saves building the same programs a second time; it is
# brought up to date with its own generator. Empty: a build of our own in host-tools/.
set(ZARVIK_HOST_BUILD "" CACHE PATH "An existing Release build of this source for the build machine to take the tools from")
if(ZARVIK_HOST_BUILD)
  get_filename_component(ZARVIK_HOST_BINARY_DIR ${ZARVIK_HOST_BUILD} ABSOLUTE)
else()
  set(ZARVIK_HOST_BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools)
endif()

# The arguments name more of the build machine's programs to build beside the tools, for the
# tests to compare with; they are not imported.
function(zarvik_add_host_tools)
  set(byproducts)
  foreach(program ${ZARVIK_HOST_TOOLS} ${ARGN})
    list(APPEND byproducts ${ZARVIK_HOST_BINARY_DIR}/bin/${program})
  endforeach()
  if(ZARVIK_HOST_BUILD)
    if(NOT EXISTS ${ZARVIK_HOST_BINARY_DIR}/CMakeCache.txt)
      message(FATAL_ERROR "ZARVIK_HOST_BUILD: ${ZARVIK_HOST_BINARY_DIR} is no configured build folder")
    endif()
    if(ZARVIK_HOST_CMAKE_ARGS)
      message(FATAL_ERROR "ZARVIK_HOST_BUILD: this build needs a host build of its own (${ZARVIK_HOST_CMAKE_ARGS})")
    endif()
    add_custom_target(zarvik_host_tools
      COMMAND ${CMAKE_COMMAND} --build ${ZARVIK_HOST_BINARY_DIR} --target ${ZARVIK_HOST_TOOLS} ${ARGN}
      BYPRODUCTS ${byproducts}
      USES_TERMINAL)
  else()
    ExternalProject_Add(zarvik_host_tools
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${ZARVIK_HOST_BINARY_DIR}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZARVIK_TESTS=OFF ${ZARVIK_HOST_CMAKE_ARGS}
      BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${ZARVIK_HOST_TOOLS} ${ARGN}
      BUILD_BYPRODUCTS ${byproducts}
      INSTALL_COMMAND ""
      BUILD_ALWAYS TRUE
      USES_TERMINAL_BUILD TRUE)
  endif()
  foreach(tool ${ZARVIK_HOST_TOOLS})
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${ZARVIK_HOST_BINARY_DIR}/bin/${tool})
    add_dependencies(${tool} zarvik_host_tools)
  endforeach()
endfunction()

# GoogleTest built from the Debian source package with the cross compiler; find_package(GTest)
# then finds these targets. Tests are listed when ctest runs, so building runs nothing of the
# other machine's.
macro(zarvik_gtest_from_source)
  if((NOT DEFINED ZARVIK_TESTS OR ZARVIK_TESTS) AND EXISTS /usr/src/googletest/CMakeLists.txt)
    include(FetchContent)
    FetchContent_Declare(GTest SOURCE_DIR /usr/src/googletest OVERRIDE_FIND_PACKAGE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    FetchContent_MakeAvailable(GTest)
  endif()
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endmacro()
