# Libraries and test programs are unity builds: a batch of sources compiled as one unit parses the
# Qt headers and instantiates the shared templates once instead of once a file, which is most of
# what a file here costs (no precompiled header: loading Qt's, hundreds of MB, cost more than it
# saved). A file's anonymous-namespace and static names must therefore not clash with its
# neighbours' in the folder; one that must keep a clashing name is compiled alone with
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
function(norix_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NORIX_UNITY_BATCH})
endfunction()

# norix_unity_apart(<target> <group> FILES f...): the listed sources batched in one file of their
# own and the target's other sources in another, so that a program that needs only the listed
# ones links none of the rest (nor what the rest links).
function(norix_unity_apart target group)
  cmake_parse_arguments(A "" "" "FILES" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM A_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(rest ${sources})
  list(REMOVE_ITEM rest ${A_FILES})
  set_source_files_properties(${A_FILES} PROPERTIES UNITY_GROUP ${group})
  set_source_files_properties(${rest} PROPERTIES UNITY_GROUP ${target}_rest)
endfunction()

# norix_check_includes(<target> ALLOWED area...): building <target> fails while a source of its
# folder includes a header of the tree ("area/...") from an area not named (CheckIncludes.cmake).
function(norix_check_includes target)
  cmake_parse_arguments(A "" "" "ALLOWED" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  string(REPLACE ";" "|" allowed "${A_ALLOWED}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} -DALLOWED=${allowed} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the headers ${target} includes" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# norix_area(<target> [DIRS d...] [DEPS t...])
# A static library of every .cpp below the listed folders (default: the current one).
function(norix_area target)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    list(APPEND sources ${found})
  endforeach()
  # A subfolder that is a library of its own (EXCLUDE: its paths below the folder).
  foreach(x ${A_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${x}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  # Aggregates here give their members defaults, so leaving trailing ones out is the intent.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  norix_unity(${target})
endfunction()

# norix_tests(<name> DIRS d... DEPS t... [FIXTURE f]): one test program for a folder of *_test.cpp
# files, each test registered with CTest so that ctest runs them in parallel (after the CTest
# fixture f has been set up, when one is named).
function(norix_tests name)
  cmake_parse_arguments(A "" "FIXTURE" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${A_DEPS} norix_test_support GTest::gtest GTest::gmock)
  # Fixtures live in anonymous namespaces; in a unity batch GCC takes every test file for a header
  # and warns that the generated test classes derive from them, which is harmless in one unit.
  target_compile_options(${name} PRIVATE -Wall -Wno-unused-parameter -Wno-subobject-linkage)
  norix_unity(${name})
  set(fixture)
  if(A_FIXTURE)
    set(fixture FIXTURES_REQUIRED ${A_FIXTURE})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 LABELS ${name} ${fixture})
  norix_test_program(${name})
endfunction()

# norix_test_program(<target>): a test program the sanitized run starts whole. Its list,
# test-programs.txt in the build folder ("name path" a line), is written once every folder is read.
function(norix_test_program target)
  set_property(GLOBAL APPEND PROPERTY NORIX_TEST_PROGRAMS ${target})
endfunction()
function(norix_write_test_programs)
  get_property(programs GLOBAL PROPERTY NORIX_TEST_PROGRAMS)
  set(lines)
  foreach(p ${programs})
    string(APPEND lines "${p} $<TARGET_FILE:${p}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-programs.txt CONTENT "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL norix_write_test_programs)
