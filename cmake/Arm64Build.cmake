# Included right after project() by the 64-bit ARM toolchain file: the player alone (no SDL, no
# GL), with GoogleTest for this compiler.
include(${CMAKE_CURRENT_LIST_DIR}/HostTools.cmake)
set(ZARVIK_PLAYER_ONLY ON)
zarvik_gtest_from_source()
# GCC's notes that a pair's passing changed in GCC 10 concern mixing objects of two compilers.
add_compile_options(-Wno-psabi)
