# The configurations, read from their one list, the table in config/build_configuration.hpp, by
# matching its rows: nothing is compiled or run for it, so it reads the same under every toolchain
# (native, cross, emscripten). Sets, for the rest of the build:
#   BALLS_ALL_CONFIGURATIONS        the names in the table's order (A;B;C;D)
#   BALLS_CONFIGURATION_<name>_<FIELD>  SCREEN_WIDTH, SCREEN_HEIGHT, SUB_STEPS, RADIUS_BASE,
#                                   GRID_GAP, VELOCITY_FACTOR and STARTING_BALLS
#   BALLS_CONFIGURATIONS            the ones to build (a cache entry: all by default)
# and writes configurations.json into the build tree (for the scripts, the JavaScript tests and the
# docs; tests/sim/build_configuration_test.cpp checks it against the compiled table).
include(${CMAKE_CURRENT_LIST_DIR}/read_configurations.cmake)
set(balls_configuration_header ${PROJECT_SOURCE_DIR}/config/build_configuration.hpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${balls_configuration_header})
balls_read_configurations(${balls_configuration_header})

# Which of them this build makes programs and pages of: all by default. A build folder that took
# the default keeps taking it when a row is added (its cache would otherwise hold the old list).
string(REPLACE ";" ", " balls_all_text "${BALLS_ALL_CONFIGURATIONS}")
if(DEFINED CACHE{BALLS_CONFIGURATIONS} AND "${BALLS_CONFIGURATIONS}" STREQUAL "${BALLS_DEFAULT_CONFIGURATIONS}")
  set(BALLS_CONFIGURATIONS "${BALLS_ALL_CONFIGURATIONS}" CACHE STRING "Configurations to build (some of ${balls_all_text})" FORCE)
endif()
set(BALLS_CONFIGURATIONS "${BALLS_ALL_CONFIGURATIONS}" CACHE STRING "Configurations to build (some of ${balls_all_text})")
set(BALLS_DEFAULT_CONFIGURATIONS "${BALLS_ALL_CONFIGURATIONS}" CACHE INTERNAL "The default of BALLS_CONFIGURATIONS when last configured")
foreach(name IN LISTS BALLS_CONFIGURATIONS)
  if(NOT name IN_LIST BALLS_ALL_CONFIGURATIONS)
    message(FATAL_ERROR "Unknown configuration '${name}' in BALLS_CONFIGURATIONS: use some of ${balls_all_text}")
  endif()
endforeach()
# In the table's order, whatever the order asked for.
set(balls_built "")
foreach(name IN LISTS BALLS_ALL_CONFIGURATIONS)
  if(name IN_LIST BALLS_CONFIGURATIONS)
    list(APPEND balls_built "\"${name}\"")
  endif()
endforeach()
list(JOIN balls_built ", " balls_built)

set(BALLS_CONFIGURATIONS_JSON ${PROJECT_BINARY_DIR}/configurations.json)
file(CONFIGURE OUTPUT ${BALLS_CONFIGURATIONS_JSON} @ONLY CONTENT
"{
  \"configurations\": [
${BALLS_CONFIGURATIONS_JSON_ROWS}  ],
  \"built\": [${balls_built}]
}
")
