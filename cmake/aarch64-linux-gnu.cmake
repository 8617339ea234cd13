# Cross-builds the music player and its tests for 64-bit ARM Linux, run under qemu-user:
#   cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# (scripts/test-arm64 does it). There is no SDL or GL for this machine here, so only the player,
# the file formats and the tests that need no device are built (cmake/Arm64Build.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${arm64_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs run under qemu with the cross C library as their root.
find_program(ZARVIK_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZARVIK_QEMU_AARCH64};-L;/usr/${arm64_triple}" CACHE STRING "" FORCE)

set(CMAKE_PROJECT_ZarvikReader_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/Arm64Build.cmake)
