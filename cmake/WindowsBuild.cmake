# Included right after project() by the mingw-w64 toolchain file.
#
# Tools that run during the build (the resource generator, the built-in document converter, the
# song generator)
# cannot run here when built for Windows, so a second build of this source tree for the build
# machine makes them, and the Windows build uses them as imported programs under the same target
# names. The folders that define those programs skip their own definition when the target exists.
include(ExternalProject)
enable_language(RC)  # the resource script

set(ZARVIK_HOST_TOOLS zarvik-resgen zarvik-builtin-document zarvik_song_generator)
set(host_binary_dir ${CMAKE_BINARY_DIR}/host-tools)
set(host_byproducts)
foreach(tool ${ZARVIK_HOST_TOOLS})
  list(APPEND host_byproducts ${host_binary_dir}/bin/${tool})
endforeach()

# The build machine's zarvik-xm and zarvik-nfo too, which the Windows ones' renders and pictures
# are held to (tests/win32).
set(ZARVIK_HOST_XM ${host_binary_dir}/bin/zarvik-xm)
set(ZARVIK_HOST_NFO ${host_binary_dir}/bin/zarvik-nfo)
list(APPEND host_byproducts ${ZARVIK_HOST_XM} ${ZARVIK_HOST_NFO})

ExternalProject_Add(zarvik_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${host_binary_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZARVIK_TESTS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${ZARVIK_HOST_TOOLS} zarvik-xm zarvik-nfo
  BUILD_BYPRODUCTS ${host_byproducts}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD TRUE)

foreach(tool ${ZARVIK_HOST_TOOLS})
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_binary_dir}/bin/${tool})
  add_dependencies(${tool} zarvik_host_tools)
endforeach()

# windows.h arrives with GL/gl.h in portable code: keep its min and max macros out.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

# Tests run under Wine, one prefix per build tree unless the caller sets WINEPREFIX; they are
# listed when ctest runs, so building needs no Wine.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# GoogleTest is built from the Debian source package for this compiler; find_package(GTest)
# then finds these targets.
if((NOT DEFINED ZARVIK_TESTS OR ZARVIK_TESTS) AND EXISTS /usr/src/googletest/CMakeLists.txt)
  include(FetchContent)
  FetchContent_Declare(GTest SOURCE_DIR /usr/src/googletest OVERRIDE_FIND_PACKAGE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(GTest)
endif()
