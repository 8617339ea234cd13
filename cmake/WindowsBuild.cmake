# Included right after project() by the mingw-w64 toolchain file.
include(${CMAKE_CURRENT_LIST_DIR}/HostTools.cmake)
enable_language(RC)  # the resource script

# The build machine's zarvik-xm and zarvik-nfo too, which the Windows ones' renders and pictures
# are held to (tests/win32).
set(ZARVIK_HOST_XM ${ZARVIK_HOST_BINARY_DIR}/bin/zarvik-xm)
set(ZARVIK_HOST_NFO ${ZARVIK_HOST_BINARY_DIR}/bin/zarvik-nfo)
zarvik_add_host_tools(zarvik-xm zarvik-nfo)

# windows.h arrives with GL/gl.h in portable code: keep its min and max macros out.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

# Tests run under Wine, one prefix per build tree unless the caller sets WINEPREFIX; they are
# listed when ctest runs, so building needs no Wine.
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# GoogleTest for this compiler.
zarvik_gtest_from_source()
