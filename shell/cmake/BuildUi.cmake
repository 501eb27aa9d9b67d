# Builds the UI with API_BASE_URL from the build settings, then lists the UI's sources in a
# depfile so the next build runs this again only when one of them changes.
# Inputs: NPM, UI_DIR, API_BASE_URL, STAMP, DEPFILE.

set(ENV{API_BASE_URL} "${API_BASE_URL}")
execute_process(COMMAND "${NPM}" --prefix "${UI_DIR}" run build RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the UI build (npm --prefix ui run build) failed")
endif()

# Sources and package files, never node_modules or the build output. Folders are listed too
# so that adding or removing a file counts as a change.
set(deps "${UI_DIR}")
file(GLOB top LIST_DIRECTORIES true "${UI_DIR}/*")
foreach(entry IN LISTS top)
  get_filename_component(name "${entry}" NAME)
  if(name STREQUAL "node_modules" OR name STREQUAL "dist")
    continue()
  endif()
  if(IS_DIRECTORY "${entry}")
    list(APPEND deps "${entry}")
    file(GLOB_RECURSE inner LIST_DIRECTORIES true "${entry}/*")
    foreach(item IN LISTS inner)
      if(IS_DIRECTORY "${item}" OR item MATCHES "\\.(ts|tsx|css|html|json)$")
        list(APPEND deps "${item}")
      endif()
    endforeach()
  elseif(entry MATCHES "\\.(ts|tsx|css|html|json)$" OR name STREQUAL ".npmrc")
    list(APPEND deps "${entry}")
  endif()
endforeach()

set(text "${STAMP}:")
foreach(dep IN LISTS deps)
  string(REPLACE " " "\\ " dep "${dep}")
  string(APPEND text " \\\n  ${dep}")
endforeach()
file(WRITE "${DEPFILE}" "${text}\n")
file(TOUCH "${STAMP}")
