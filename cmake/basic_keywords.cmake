# Writes the keyword table of a BASIC dialect from its token table (a TSV of
# value, keyword, status, evidence): a C++ array of {code, "KEYWORD"}, where
# code is the token's byte or a prefix and its byte (0xFF81). Rows whose
# keyword is a constant's encoding ("<...>") or whose value is a range are
# left to the code that reads constants.
function(d88unpack_keyword_table tsv name output)
  file(STRINGS ${tsv} rows)
  set(entries "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^0x([0-9A-F][0-9A-F]|F[EF][0-9A-F][0-9A-F])\t([^\t]+)\t")
      continue()
    endif()
    set(code "0x${CMAKE_MATCH_1}")
    set(keyword "${CMAKE_MATCH_2}")
    if(keyword MATCHES "^<")
      continue()
    endif()
    string(REPLACE "\\" "\\\\" keyword "${keyword}")
    string(REPLACE "\"" "\\\"" keyword "${keyword}")
    string(APPEND entries "    {${code}, \"${keyword}\"},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT
"// Written by the build from ${name}.tsv; edit that table, not this.
{
${entries}}
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tsv})
endfunction()
