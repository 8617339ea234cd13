# Debian's hardening, as dpkg-buildflags gives it with hardening=+all: fortified string and memory
# calls in optimised builds, the strong stack protector, format-string checks, position-independent
# executables, full RELRO with immediate binding. The sanitizer and fuzzing builds keep their own
# instrumentation alone, and the Windows build has its own linker.
option(ZARVIK_HARDENING "Build with Debian's hardening flags" ON)
if(NOT ZARVIK_HARDENING OR WIN32 OR EMSCRIPTEN OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   OR ZARVIK_SANITIZE OR ZARVIK_TSAN OR ZARVIK_FUZZ)
  return()
endif()

# _FORTIFY_SOURCE needs the optimiser; unoptimised it only warns.
add_compile_definitions("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>")
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Every target here is a program or a static library linked into one, so all code is built as for
# a position-independent executable (CMAKE_POSITION_INDEPENDENT_CODE would give the libraries the
# slower -fPIC).
add_compile_options(-fPIE)
add_link_options(-pie LINKER:-z,relro LINKER:-z,now)
