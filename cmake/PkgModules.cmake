# plotloom_pkg_modules(PREFIX module...): pkg_check_modules(PREFIX REQUIRED IMPORTED_TARGET ...)
# that gives PkgConfig::PREFIX the same properties on every configure.
#
# pkg-config may name include directories with -isystem among the other flags (Debian 13's
# krb5 does, reached through libsoup and WebKitGTK). FindPkgConfig moves them into the include
# directories when it runs pkg-config, but builds the target from its cached, unmoved answers on
# every later configure (CMake 3.31), so the second configure changes the flags of every object
# that uses the target and they all compile again. Moving them here the same way every time keeps
# the flags as the first configure made them.
find_package(PkgConfig REQUIRED)

macro(plotloom_pkg_modules prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  _plotloom_isystem_to_includes(PkgConfig::${prefix})
endmacro()

function(_plotloom_isystem_to_includes target)
  get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
  if(NOT options OR NOT options MATCHES "-isystem")
    return()
  endif()
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT includes)
    set(includes "")
  endif()
  set(kept "")
  set(next_is_directory FALSE)
  foreach(option IN LISTS options)
    if(next_is_directory)
      list(APPEND includes "${option}")
      set(next_is_directory FALSE)
    elseif(option STREQUAL "-isystem")
      set(next_is_directory TRUE)
    elseif(option MATCHES "^-isystem(.+)$")
      list(APPEND includes "${CMAKE_MATCH_1}")
    else()
      list(APPEND kept "${option}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                             INTERFACE_COMPILE_OPTIONS "${kept}")
endfunction()
