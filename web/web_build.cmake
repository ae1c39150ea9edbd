# The browser build: the programs as pages (a balls-X.html per configuration, each with its .js,
# .wasm and worker script) and balls-sim for Node.js. Configure with
#   emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release
# (scripts/web.sh does that and more). Included from the top-level CMakeLists.txt after
# balls_options exists.

# GoogleTest and Google Benchmark are native packages; the browser build is tested in a browser
# (tests/web) and by comparing balls-sim's dumps with the native ones.
set(BALLS_BUILD_TESTS OFF CACHE BOOL "Build the test suite" FORCE)
set(BALLS_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks" FORCE)
if(NOT BALLS_SANITIZE STREQUAL "")
  message(FATAL_ERROR "The browser build has no sanitizers")
endif()

# Two forms of the same program. With threads (the default) the workers are real threads on shared
# memory, which a page gets only when it is cross-origin isolated. Without them
# (-DBALLS_WEB_THREADS=OFF: the one-thread form, for pages that cannot have shared memory) every
# sub-step runs on the calling thread (BALLS_ONE_THREAD, app/ball_physics.cpp), with the same bits.
# Exceptions are on in both: a worker that cannot be started raises std::system_error, which the
# engine turns into the message that ends the run, as on the desktop, and balls-sim reports a file
# it cannot write through one.
option(BALLS_WEB_THREADS "The browser build with WebAssembly threads (OFF: the one-thread form)" ON)
target_compile_options(balls_options INTERFACE -fexceptions)
target_link_options(balls_options INTERFACE
  -fexceptions
  -sINITIAL_MEMORY=268435456)
if(BALLS_WEB_THREADS)
  target_compile_options(balls_options INTERFACE -pthread)
  target_link_options(balls_options INTERFACE -pthread)
else()
  target_compile_definitions(balls_options INTERFACE BALLS_ONE_THREAD=1)
endif()

# The toolchain's JavaScript optimizer needs Debian's Node.js modules (acorn), which Node does not
# look for by itself.
set(BALLS_NODE_PATH "/usr/share/nodejs:/usr/lib/nodejs" CACHE STRING "NODE_PATH for the toolchain's link step")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=${BALLS_NODE_PATH}")
