# Cross build for 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu), e.g.
#   cmake -S . -B build/cross-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DBALLS_PROGRAMS=OFF -DBALLS_BUILD_TESTS=OFF -DBALLS_PICTURE=OFF -DBALLS_MOVIE=OFF
#   cmake --build build/cross-arm64 --target balls-sim
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build/cross-arm64/tools/balls_sim/balls-sim --config A
# (bash scripts/test.sh cross-arm64 does that and checks the world hashes). Libraries are looked
# for in the cross compiler's own root, which holds the C and C++ libraries and nothing more: SDL2,
# libpng and giflib for arm64 are not there, hence the options above.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# What runs the built programs on this machine (tests that start them go through it).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
