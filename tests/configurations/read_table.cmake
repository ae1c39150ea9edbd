cmake_minimum_required(VERSION 3.25)
# Reads TABLE with the build's own reader (cmake/read_configurations.cmake) and prints what it
# read, a configuration a line: NAME WIDTH HEIGHT SUB_STEPS RADIUS_BASE GRID_GAP VELOCITY_FACTOR
# STARTING_BALLS. Run: cmake -DTABLE=FILE -P read_table.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/read_configurations.cmake)
balls_read_configurations(${TABLE})
foreach(name IN LISTS BALLS_ALL_CONFIGURATIONS)
  set(line ${name})
  foreach(field SCREEN_WIDTH SCREEN_HEIGHT SUB_STEPS RADIUS_BASE GRID_GAP VELOCITY_FACTOR STARTING_BALLS)
    string(APPEND line " ${BALLS_CONFIGURATION_${name}_${field}}")
  endforeach()
  message(STATUS "read: ${line}")
endforeach()
