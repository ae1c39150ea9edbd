# Fails when a source file includes a header of a layer that lies above its own, or beside it:
#   config                 the configurations
#   sim, scene             the world, the simulation and the starting field: on config
#   engine                 the engine layer, on nothing of the project
#   app                    the application: on all of the above
# tools, tests and bench sit on top of everything and are not checked.
# Run as: cmake -DSOURCE_ROOT=<folder> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "set SOURCE_ROOT to the folder to check")
endif()

set(allowed_config config)
set(allowed_sim sim config)
set(allowed_scene scene sim config)
set(allowed_engine engine)
set(allowed_app app sim scene config engine)
set(project_folders config sim scene engine app tools tests bench)

set(violations "")
foreach(layer config sim scene engine app)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/${layer}/*.cpp" "${SOURCE_ROOT}/${layer}/*.hpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" folder "${header}")
      if(folder IN_LIST project_folders AND NOT folder IN_LIST allowed_${layer})
        string(REPLACE ";" ", " below "${allowed_${layer}}")
        string(APPEND violations "  ${source} includes ${header}: ${layer}/ may include only from ${below}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "includes that cross a layer the wrong way:\n${violations}")
endif()
message(STATUS "every include keeps to its layer")
