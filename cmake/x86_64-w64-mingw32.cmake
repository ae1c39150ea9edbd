# Cross build for 64-bit Windows with Debian's mingw-w64 GCC in its posix thread model
# (g++-mingw-w64-x86-64-posix: the win32 model has no std::thread). bash scripts/windows.sh uses
# it; by hand:
#   bash scripts/windows-dependencies.sh build/windows/dependencies 4
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
#         -DBALLS_WINDOWS_PREFIX=$PWD/build/windows/dependencies/prefix -DBALLS_HOST_TOOLS=...
# Libraries are looked for in the compiler's own root and in BALLS_WINDOWS_PREFIX, where the
# libraries built for Windows from Debian's sources are (SDL2, libpng, zlib, giflib, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix)
# Passed on to the small projects CMake builds to test the compiler.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BALLS_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BALLS_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only, and the GCC and C++ runtimes and winpthreads linked in: each program is
# one file that runs on any 64-bit Windows without DLLs beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# What runs the built programs here: tests that start them go through wine, with a prefix of
# the build's own (tests/windows/wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh)
# Test programs are listed when ctest runs, not at build time, so building needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
