# The Python module d88 (python/): one extension module over the reader, the
# file-system layer and the tool's library, built into the build tree's
# python/ folder and installed into the site directory of the system's
# python3. Included by the top-level CMakeLists.txt under D88UNPACK_PYTHON.
if(WIN32)
  message(FATAL_ERROR "D88UNPACK_PYTHON: the Python module is built on POSIX systems only")
endif()

# The interpreter that the system's python3-* packages serve (Debian's
# /usr/bin/python3), never another one first on PATH (a pyenv, a virtual
# environment): its headers and its site directory are the ones that count.
# Another is chosen by -DPython3_EXECUTABLE=... alone.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 CONFIG REQUIRED)
message(STATUS "The Python module d88 for ${Python3_EXECUTABLE} (${Python3_VERSION})")

# The tool's library goes into the module too.
set_target_properties(d88unpack_tool PROPERTIES POSITION_INDEPENDENT_CODE ON)
pybind11_add_module(d88_python MODULE python/d88_module.cc python/reading.cc)
set_target_properties(d88_python PROPERTIES OUTPUT_NAME d88
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/python)
target_link_libraries(d88_python PRIVATE d88unpack_tool)
target_compile_options(d88_python PRIVATE ${D88UNPACK_WARNINGS})

# Where `cmake --install` puts it: the interpreter's site directory for
# modules installed by hand (Debian: /usr/local/lib/python3.N/dist-packages),
# under the install prefix where it lies there.
if(NOT D88UNPACK_PYTHON_INSTALL_DIR)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c
      "import sysconfig; print(sysconfig.get_path('platlib'))"
    OUTPUT_VARIABLE site_directory OUTPUT_STRIP_TRAILING_WHITESPACE)
  cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${site_directory}" NORMALIZE under_prefix)
  if(under_prefix)
    cmake_path(RELATIVE_PATH site_directory BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX})
  endif()
  set(D88UNPACK_PYTHON_INSTALL_DIR "${site_directory}" CACHE STRING
    "Where the Python module is installed (relative: under the install prefix)")
endif()
install(TARGETS d88_python LIBRARY DESTINATION ${D88UNPACK_PYTHON_INSTALL_DIR})

# The module's tests (pytest), over the fuzz seeds (every test builder's
# disk), the sample and the program itself; the Dask recipe's
# (examples/catalogue_dask.py) with them.
if(D88UNPACK_BUILD_TESTS)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest"
    RESULT_VARIABLE no_pytest OUTPUT_QUIET ERROR_QUIET)
  if(no_pytest)
    message(WARNING "D88UNPACK_PYTHON: no pytest for ${Python3_EXECUTABLE} (Debian: python3-pytest); "
      "the module's tests are left out")
  else()
    add_test(NAME python_module
      COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/python)
    set_tests_properties(python_module PROPERTIES LABELS python TIMEOUT 600 ENVIRONMENT
      "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR}/python;D88UNPACK_TOOL=$<TARGET_FILE:d88unpack>;D88UNPACK_SEEDS=${CMAKE_CURRENT_BINARY_DIR}/fuzz-seeds;D88UNPACK_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
endif()
