# Reads the configuration table of a header such as config/build_configuration.hpp: every line
# that starts a row, BuildConfiguration{'X', screenWidth, screenHeight, subStepCount, radiusBase,
# gridGap, velocityFactor},, must be one whole row; a row it cannot read, a name given twice or a
# table without rows stops with the reason. Sets in the caller's scope BALLS_ALL_CONFIGURATIONS,
# BALLS_CONFIGURATION_<name>_<FIELD> (SCREEN_WIDTH, SCREEN_HEIGHT, SUB_STEPS, RADIUS_BASE,
# GRID_GAP, VELOCITY_FACTOR, STARTING_BALLS) and BALLS_CONFIGURATIONS_JSON_ROWS (the rows of
# configurations.json). Script mode works too (tests/configurations).
function(balls_read_configurations header)
  set(balls_number " *(-?[0-9]+) *")
  set(balls_row_pattern
      "^ *BuildConfiguration{'([A-Z])',${balls_number},${balls_number},${balls_number},${balls_number},${balls_number},${balls_number}}, *$")
  file(STRINGS ${header} balls_row_lines REGEX "^ *BuildConfiguration{")
  set(BALLS_ALL_CONFIGURATIONS "")
  set(balls_json_rows "")
  foreach(line IN LISTS balls_row_lines)
    if(NOT line MATCHES "${balls_row_pattern}")
      message(FATAL_ERROR "a row of the configuration table the build cannot read: ${line} (in ${header}; one "
                          "row a line: BuildConfiguration{'X', width, height, subSteps, radiusBase, gridGap, velocityFactor},)")
    endif()
    set(name ${CMAKE_MATCH_1})
    if(name IN_LIST BALLS_ALL_CONFIGURATIONS)
      message(FATAL_ERROR "a configuration listed twice: ${name} (in ${header})")
    endif()
    list(APPEND BALLS_ALL_CONFIGURATIONS ${name})
    set(prefix BALLS_CONFIGURATION_${name})
    set(${prefix}_SCREEN_WIDTH ${CMAKE_MATCH_2})
    set(${prefix}_SCREEN_HEIGHT ${CMAKE_MATCH_3})
    set(${prefix}_SUB_STEPS ${CMAKE_MATCH_4})
    set(${prefix}_RADIUS_BASE ${CMAKE_MATCH_5})
    set(${prefix}_GRID_GAP ${CMAKE_MATCH_6})
    set(${prefix}_VELOCITY_FACTOR ${CMAKE_MATCH_7})
    # The starting field's size by the grid's rule (scene/starting_field.cpp): a ball at every
    # gridStart + k * gridStep below the column and the row limit.
    math(EXPR step "${${prefix}_GRID_GAP} + 2 * ${${prefix}_RADIUS_BASE}")
    math(EXPR start "${step} / 2")
    math(EXPR columns "(${${prefix}_SCREEN_WIDTH} - ${${prefix}_RADIUS_BASE} - ${start} + ${step} - 1) / ${step}")
    math(EXPR rows "(${${prefix}_SCREEN_HEIGHT} - ${${prefix}_RADIUS_BASE} - ${start} + ${step} - 1) / ${step}")
    math(EXPR ${prefix}_STARTING_BALLS "${columns} * ${rows}")
    string(APPEND balls_json_rows
      "    {\"name\": \"${name}\", \"program\": \"balls-${name}\", "
      "\"screenWidth\": ${${prefix}_SCREEN_WIDTH}, \"screenHeight\": ${${prefix}_SCREEN_HEIGHT}, "
      "\"subStepCount\": ${${prefix}_SUB_STEPS}, \"radiusBase\": ${${prefix}_RADIUS_BASE}, "
      "\"gridGap\": ${${prefix}_GRID_GAP}, \"velocityFactor\": ${${prefix}_VELOCITY_FACTOR}, "
      "\"startingBalls\": ${${prefix}_STARTING_BALLS}},\n")
  endforeach()
  if(NOT BALLS_ALL_CONFIGURATIONS)
    message(FATAL_ERROR "no row of the configuration table found (in ${header})")
  endif()
  string(REGEX REPLACE ",\n$" "\n" balls_json_rows "${balls_json_rows}")
  set(BALLS_ALL_CONFIGURATIONS ${BALLS_ALL_CONFIGURATIONS} PARENT_SCOPE)
  set(BALLS_CONFIGURATIONS_JSON_ROWS "${balls_json_rows}" PARENT_SCOPE)
  foreach(name IN LISTS BALLS_ALL_CONFIGURATIONS)
    foreach(field SCREEN_WIDTH SCREEN_HEIGHT SUB_STEPS RADIUS_BASE GRID_GAP VELOCITY_FACTOR STARTING_BALLS)
      set(BALLS_CONFIGURATION_${name}_${field} ${BALLS_CONFIGURATION_${name}_${field}} PARENT_SCOPE)
    endforeach()
  endforeach()
endfunction()
