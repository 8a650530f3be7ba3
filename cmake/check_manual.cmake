# Renders the manual page with every warning on and fails on any output to
# standard error.   cmake -DGROFF=... -DMAN=... -DPAGE=... -P check_manual.cmake
# The page is ASCII: render it in the C locale, whatever locale the
# environment names (man warns about a locale the machine lacks).
set(ENV{LC_ALL} C)
unset(ENV{LANG})
unset(ENV{LANGUAGE})
foreach(command "${GROFF};-man;-ww;-z;-t;${PAGE}" "${MAN};--warnings;-l;${PAGE}")
  list(GET command 0 program)
  if(NOT program)
    continue()
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${command}: status ${status}\n${warnings}")
  endif()
endforeach()
