# The Windows programs' icon, from the same picture as the Linux icon (packaging/CMakeLists.txt):
# balls-sim drops a heavy ball into the field, make-icon cuts the square around it at each size,
# and make-windows-icon packs the sizes into one .ico, which a resource puts into each program.
# A cross build cannot run the programs it makes, so these three are the ones of a build of this
# project for this machine, BALLS_HOST_BUILD (bash scripts/windows.sh makes one, without the
# programs or tests).
set(BALLS_HOST_BUILD "" CACHE PATH "A build of this project for the build machine, with balls-sim, make-icon and make-windows-icon")
set(host_balls_sim ${BALLS_HOST_BUILD}/tools/balls_sim/balls-sim)
set(host_make_icon ${BALLS_HOST_BUILD}/tools/packaging/make-icon)
set(host_make_windows_icon ${BALLS_HOST_BUILD}/tools/packaging/make-windows-icon)
foreach(tool IN ITEMS ${host_balls_sim} ${host_make_icon} ${host_make_windows_icon})
  if(NOT EXISTS ${tool})
    message(FATAL_ERROR "The Windows programs' icon needs ${tool}, built for this machine (BALLS_HOST_BUILD is "
                        "'${BALLS_HOST_BUILD}'); bash scripts/windows.sh builds it")
  endif()
endforeach()

set(windows_icon_folder ${CMAKE_CURRENT_BINARY_DIR}/windows-icon)
set(windows_icon ${windows_icon_folder}/balls.ico)
set(windows_icon_sizes 16 24 32 48 64 128 256)
set(windows_icon_pictures "")
foreach(size IN LISTS windows_icon_sizes)
  list(APPEND windows_icon_pictures ${windows_icon_folder}/${size}x${size}/apps/balls.png)
endforeach()
add_custom_command(OUTPUT ${windows_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_icon_folder}
  COMMAND ${host_balls_sim} --config B --frames 120 --script ${PROJECT_SOURCE_DIR}/packaging/icon.script
          --picture ${windows_icon_folder}/icon-source.png --dump ${windows_icon_folder}/icon-source.csv
          > ${windows_icon_folder}/icon-source.txt
  COMMAND ${host_make_icon} ${windows_icon_folder}/icon-source.png ${windows_icon_folder}/icon-source.csv
          ${windows_icon_folder} ${windows_icon_sizes}
  COMMAND ${host_make_windows_icon} ${windows_icon} ${windows_icon_pictures}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/icon.script ${host_balls_sim} ${host_make_icon}
          ${host_make_windows_icon}
  COMMENT "The Windows programs' icon from a balls-sim picture")
# The first icon in a program's file is the one Windows shows for it and SDL gives its window.
set(BALLS_WINDOWS_ICON_RESOURCE ${windows_icon_folder}/balls.rc)
file(WRITE ${BALLS_WINDOWS_ICON_RESOURCE}.in "1 ICON \"${windows_icon}\"\n")
configure_file(${BALLS_WINDOWS_ICON_RESOURCE}.in ${BALLS_WINDOWS_ICON_RESOURCE} COPYONLY)
set_source_files_properties(${BALLS_WINDOWS_ICON_RESOURCE} PROPERTIES OBJECT_DEPENDS ${windows_icon})
