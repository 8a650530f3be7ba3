# Installs the build into a fresh prefix, checks what is there, then builds
# the consumer project against it and runs it on the sample container.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DFLAGS=...
#         -P install_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

foreach(path bin/d88unpack bin/d88pack include/d88/d88_reader.h include/d88/d88_format.h
             include/d88/disk_source.h include/d88/d88_source.h include/d88/plain_image.h include/d88/d88_writer.h
             include/d88fs/file_systems.h include/d88fs/volume.h include/d88fs/entry.h
             share/man/man1/d88unpack.1 share/man/man1/d88pack.1
             share/doc/d88unpack/LICENSE)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE libraries "${prefix}/lib*/*.a")
if(NOT libraries MATCHES "libd88\\.a" OR NOT libraries MATCHES "libd88fs\\.a" OR
   libraries MATCHES "tool")
  message(FATAL_ERROR "expected the reader and file-system libraries alone, found: ${libraries}")
endif()

run(${CMAKE_COMMAND} -S "${SOURCE_DIR}/cmake/install_test" -B "${WORK_DIR}/build"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/consumer" "${SOURCE_DIR}/examples/sample.d88")
set(expected "images 2
SAMPLE 1: 0/1/1/3 0/1/2/3 0/1/3/3 0/1/4/3 0/1/5/3
SAMPLE 2: 0/1/1/3 0/1/2/3 0/1/3/3 0/1/4/3 0/1/5/3
1 fixed: SAMPLE.DSK README.TXT PATTERN.BIN EMPTY.DAT FRAGMENT.TXT %83e%83X%83g.TXT GAMES COMMON.TXT
  README.TXT 89 bytes: This disk was made for d88unpack.
2 fixed: COMMON.TXT NOTES.TXT
copy: the same bytes
")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "consumer printed:\n${out}\nexpected:\n${expected}")
endif()
