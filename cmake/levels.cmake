# The levels of the program, checked when the build is configured: each
# library of ours names the libraries of ours it may use, directly or through
# another one (pentra2_level), and check_levels() stops the configuration
# when a link line reaches any other. src/README.md says why each level may
# use what it does.

# Registers target as a library of ours that may reach only the libraries
# named after USES.
function(pentra2_level target)
  cmake_parse_arguments(PARSE_ARGV 1 LEVEL "" "" "USES")
  set_property(GLOBAL APPEND PROPERTY PENTRA2_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY PENTRA2_USES_${target} "${LEVEL_USES}")
endfunction()

# Every library of ours that target's link lines reach, directly or not.
function(reached_libraries target out)
  get_property(ours GLOBAL PROPERTY PENTRA2_LIBRARIES)
  set(pending ${target})
  set(seen "")
  set(reached "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(passed ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS direct passed)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST ours AND NOT link IN_LIST reached)
        list(APPEND reached ${link})
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

function(check_levels)
  get_property(ours GLOBAL PROPERTY PENTRA2_LIBRARIES)
  foreach(library IN LISTS ours)
    get_property(allowed GLOBAL PROPERTY PENTRA2_USES_${library})
    reached_libraries(${library} reached)
    foreach(link IN LISTS reached)
      if(NOT link IN_LIST allowed)
        list(JOIN allowed ", " shown)
        message(FATAL_ERROR "${library} may not use ${link}; it may use: ${shown}")
      endif()
    endforeach()
  endforeach()
endfunction()
