# Builds for the web with Debian's emscripten:
#   cmake -S . -B build/web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-web.cmake
# (scripts/build-web does it). Programs are JavaScript with their WebAssembly; tests run in node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript passes need Debian's acorn, which this machine's node finds only through
# NODE_PATH; the launchers carry it into every compile and link the build runs.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# node's own fetch cannot read the WebAssembly beside a program; its file reading can.
find_program(ZARVIK_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZARVIK_NODE};--no-experimental-fetch" CACHE STRING "" FORCE)

set(CMAKE_PROJECT_ZarvikReader_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/WebBuild.cmake)
