# The simulation's bits rest on every multiply and add being rounded on its own and on nothing
# being reordered: every compiled target of the project must get -ffp-contract=off and
# -fno-fast-math from balls_options, and no flag may take that back, wherever a compile line takes
# flags from: the build's own, a folder's (add_compile_options), a target's (and what the targets it
# links pass on), a source file's (set_source_files_properties). A target or a flag that breaks this
# stops the configuration. The summary of balls-sim checks one file's flags again at run time, on
# the machine itself (its multiply-add line).

# Clang's -ffp-model=fast and =precise set -ffp-contract (to fast and on), so one after off takes it
# back too.
set(balls_unsafe_float_flags
    "-ffast-math|-Ofast|-ffp-contract=(fast|fast-honor-pragmas|on)|-ffp-model=(fast|precise)|-funsafe-math-optimizations|-fassociative-math|-freciprocal-math|-ffinite-math-only|-fno-signed-zeros")

# Stops the configuration when `flags` (a list, a command line or generator expressions) holds one
# of the flags above: "WHERE FLAG, which changes the simulation's bits".
function(balls_refuse_unsafe_float_flags where flags)
  if("${flags}" MATCHES "(^|[ ;:>,])(${balls_unsafe_float_flags})($|[ ;>,])")
    message(FATAL_ERROR "${where} ${CMAKE_MATCH_2}, which changes the simulation's bits")
  endif()
endfunction()

# Every folder from `top` down, every compiled target in them and every source of those targets.
function(balls_check_float_flags top)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" buildType)
  foreach(flags CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_${buildType})
    balls_refuse_unsafe_float_flags("${flags} holds" "${${flags}}")
  endforeach()
  set(folders ${top})
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(subfolders DIRECTORY ${folder} SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    # A folder's options reach the targets made after them, here and in the folders below; one that
    # reaches none yet would reach the next.
    get_directory_property(folderOptions DIRECTORY ${folder} COMPILE_OPTIONS)
    balls_refuse_unsafe_float_flags("the folder ${folder} compiles its targets with" "${folderOptions}")
    get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      balls_link_closure(${target} reached)
      if(NOT balls_options IN_LIST reached)
        message(FATAL_ERROR "${target} does not link balls_options, so it is compiled without -ffp-contract=off")
      endif()
      foreach(reachedTarget IN LISTS reached)
        foreach(property COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS COMPILE_FLAGS)
          get_target_property(options ${reachedTarget} ${property})
          if(options)
            balls_refuse_unsafe_float_flags("${reachedTarget} is compiled with" "${options}")
          endif()
        endforeach()
      endforeach()
      # A source's own options come after the target's on its compile line, so they win.
      get_target_property(sources ${target} SOURCES)
      get_target_property(sourceFolder ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()  # generated lists such as $<TARGET_OBJECTS:...>, whose files are checked with their own target
        endif()
        if(NOT IS_ABSOLUTE "${source}")
          set(source "${sourceFolder}/${source}")
        endif()
        foreach(property COMPILE_OPTIONS COMPILE_FLAGS)
          get_property(options SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY ${property})
          balls_refuse_unsafe_float_flags("${source} (in ${target}) is compiled with" "${options}")
        endforeach()
      endforeach()
    endforeach()
  endwhile()
endfunction()
