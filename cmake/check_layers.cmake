# Fails when a layer reaches the wrong way: the reader (d88/) includes the
# file-system layer (fs/) or the program (tool/); the layer includes the
# program, prints, or reads a disk other than through the sector interface;
# the program includes the layer's private headers.
# Run as: cmake -DSOURCE_DIR=... -P check_layers.cmake
set(problems "")

file(GLOB_RECURSE reader_files ${SOURCE_DIR}/d88/*.h ${SOURCE_DIR}/d88/*.cc)
foreach(path ${reader_files})
  file(STRINGS ${path} lines REGEX "#include \"(fs|d88fs|tool)/")
  foreach(line ${lines})
    string(APPEND problems "${path}: the reader includes: ${line}\n")
  endforeach()
endforeach()

# The layer's own sources, not its tests, which may run the program.
file(GLOB_RECURSE layer_files ${SOURCE_DIR}/fs/*.h ${SOURCE_DIR}/fs/*.cc)
list(FILTER layer_files EXCLUDE REGEX "_test\\.cc$")
foreach(path ${layer_files})
  file(STRINGS ${path} lines REGEX "#include \"(tool|testing|examples)/")
  foreach(line ${lines})
    string(APPEND problems "${path}: the file-system layer includes: ${line}\n")
  endforeach()
  # It reads disks through the sector interface alone, whatever file they
  # come from: never the reader, or a source of one form.
  file(STRINGS ${path} lines REGEX "#include \"d88/(d88_reader|d88_source|plain_image)\\.h\"")
  foreach(line ${lines})
    string(APPEND problems "${path}: the file-system layer reads past the sector interface: ${line}\n")
  endforeach()
  file(STRINGS ${path} lines REGEX
    "(std::|[^a-z_])(printf|fprintf|puts|fputs|putchar|fwrite|perror|cout|cerr|clog)[ (<]|std(out|err)")
  foreach(line ${lines})
    string(APPEND problems "${path}: the file-system layer prints: ${line}\n")
  endforeach()
endforeach()

# The program uses the file-system layer through its public headers alone
# (d88fs/), as any other program would; its tests may look inside.
file(GLOB_RECURSE program_files ${SOURCE_DIR}/tool/*.h ${SOURCE_DIR}/tool/*.cc)
list(FILTER program_files EXCLUDE REGEX "_test\\.cc$")
foreach(path ${program_files})
  file(STRINGS ${path} lines REGEX "#include \"fs/")
  foreach(line ${lines})
    string(APPEND problems "${path}: the program reaches inside the file-system layer: ${line}\n")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The layers must point one way:\n${problems}")
endif()
