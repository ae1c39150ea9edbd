# Configures the fixture once per way of taking -ffp-contract=off back: each must stop the
# configuration with the place and the flag named, and the fixture as it is must configure.
#   cmake -DBALLS_SOURCE=... -DFIXTURE=... [-DCOMPILER=...] -P check_float_flags.cmake
string(RANDOM LENGTH 10 suffix)
cmake_minimum_required(VERSION 3.25)
set(work "$ENV{TMPDIR}")
if(NOT work)
  set(work /tmp)
endif()
set(work "${work}/balls-float-flags-${suffix}")
file(MAKE_DIRECTORY "${work}")

# CASE|what the message must hold ("" for a configuration that goes through)
set(cases
  "none|"
  "source|sim/step.cpp \\(in fixture_sim\\) is compiled with -ffp-contract=fast"
  "source-model|sim/step.cpp \\(in fixture_sim\\) is compiled with -ffp-model=precise"
  "source-flags|sim/other.cpp \\(in fixture_sim\\) is compiled with -ffast-math"
  "folder|the folder .*/sim compiles its targets with -ffp-contract=fast"
  "folder-after|the folder .*/sim compiles its targets with -funsafe-math-optimizations"
  "target|fixture_sim is compiled with -ffp-contract=on"
  "target-flags|fixture_sim is compiled with -Ofast")
set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 case)
  list(LENGTH parts length)
  set(expected "")
  if(length GREATER 1)
    list(GET parts 1 expected)
  endif()
  set(compiler "")
  if(COMPILER)
    set(compiler "-DCMAKE_CXX_COMPILER=${COMPILER}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${FIXTURE}" -B "${work}/${case}" -DCASE=${case} -DBALLS_SOURCE=${BALLS_SOURCE}
            -DCMAKE_BUILD_TYPE=Release ${compiler}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "\n *" " " message "${err}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      list(APPEND failures "${case}: the configuration stopped: ${message}")
    endif()
  elseif(status EQUAL 0)
    list(APPEND failures "${case}: configured without complaint")
  elseif(NOT message MATCHES "${expected}, which changes the simulation's bits")
    list(APPEND failures "${case}: not the message expected (${expected}): ${message}")
  endif()
endforeach()
file(REMOVE_RECURSE "${work}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every way of taking -ffp-contract=off back stops the configuration")
