# Included right after project() by the emscripten toolchain file.
#
# The resource generator, the song generator and the built-in document converter run during the
# build, so a second build of this source tree
# for the build machine makes it, as for Windows; the web build uses it as an imported program.
include(ExternalProject)

set(ZARVIK_HOST_TOOLS zarvik-resgen zarvik-builtin-document zarvik_song_generator)
set(host_binary_dir ${CMAKE_BINARY_DIR}/host-tools)
set(host_byproducts)
foreach(tool ${ZARVIK_HOST_TOOLS})
  list(APPEND host_byproducts ${host_binary_dir}/bin/${tool})
endforeach()

# The build machine's viewer too: its --pack OUT.html writes the pages the tests open.
set(ZARVIK_HOST_VIEWER ${host_binary_dir}/bin/zarvik-reader)
list(APPEND host_byproducts ${ZARVIK_HOST_VIEWER})

ExternalProject_Add(zarvik_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${host_binary_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DZARVIK_TESTS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${ZARVIK_HOST_TOOLS} zarvik-reader
  BUILD_BYPRODUCTS ${host_byproducts}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  USES_TERMINAL_BUILD TRUE)

foreach(tool ${ZARVIK_HOST_TOOLS})
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${host_binary_dir}/bin/${tool})
  add_dependencies(${tool} zarvik_host_tools)
endforeach()

# The application reports errors by exceptions, which emscripten leaves off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# emscripten 3.1.6's libc++ lacks std::atomic_ref; the shim supplies it where it is missing.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/compat/AtomicRef.h")

# GoogleTest from the Debian source package, built for wasm without threads.
if((NOT DEFINED ZARVIK_TESTS OR ZARVIK_TESTS) AND EXISTS /usr/src/googletest/CMakeLists.txt)
  include(FetchContent)
  FetchContent_Declare(GTest SOURCE_DIR /usr/src/googletest OVERRIDE_FIND_PACKAGE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  FetchContent_MakeAvailable(GTest)
endif()
# Listed when ctest runs, so that configuring needs no node run.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
