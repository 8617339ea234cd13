# Included right after project() by the emscripten toolchain file.
include(${CMAKE_CURRENT_LIST_DIR}/HostTools.cmake)

# The build machine's viewer too: its --pack OUT.html writes the pages the tests open.
# And the scene's stills, which the page's GL is held to.
set(ZARVIK_HOST_VIEWER ${ZARVIK_HOST_BINARY_DIR}/bin/zarvik-reader)
set(ZARVIK_HOST_STILLS ${ZARVIK_HOST_BINARY_DIR}/bin/zarvik-scene-stills)
set(ZARVIK_HOST_CMAKE_ARGS -DZARVIK_SCENE_STILLS=ON)
zarvik_add_host_tools(zarvik-reader zarvik-scene-stills)

# The application reports errors by exceptions, which emscripten leaves off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# emscripten 3.1.6's libc++ lacks std::atomic_ref; the shim supplies it where it is missing.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/compat/AtomicRef.h")

# The tests run in node, without threads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
zarvik_gtest_from_source()
