# What every folder's CMakeLists.txt builds with: the warnings our code is held to, the sanitizer option,
# and the functions that declare a library, a test program and a program's symbol map.

# Every warning fails the build (KORVANE_WERROR=OFF only to look at all of them at once).
option(KORVANE_WERROR "Fail the build on any compiler warning" ON)
add_compile_options(-Wall -Wextra -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
                    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
if(KORVANE_WERROR)
  add_compile_options(-Werror)
endif()

# KORVANE_SANITIZE builds our code with the sanitizers named as for -fsanitize=, for example
# "address,undefined" or "thread", at -O1 with line tables. Any finding stops the program with a report, so
# the test fails. With KORVANE_SANITIZE_TESTS=OFF the test programs' own sources are compiled plainly (the
# libraries under test and the runtime stay instrumented), which halves the build.
set(KORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize= list); empty for none")
option(KORVANE_SANITIZE_TESTS "Instrument the test programs' own sources too" ON)
if(KORVANE_SANITIZE)
  set(sanitize_flags -fsanitize=${KORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -O1 -g1)
  if(KORVANE_SANITIZE_TESTS)
    add_compile_options(${sanitize_flags})
  else()
    add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:KORVANE_TEST_PROGRAM>>>:${sanitize_flags}>")
  endif()
  add_link_options(-fsanitize=${KORVANE_SANITIZE})
  # GCC's flow analysis misreads the instrumented code of the standard library (std::regex, std::function)
  # as reading uninitialised members, and the string temporaries of a decoder's error path after setjmp as
  # live across the jump; the plain build keeps both warnings.
  add_compile_options(-Wno-maybe-uninitialized -Wno-clobbered)
endif()

# The game folder the tests read the sample data set from (fonts, models, korvane.map, ...). Empty: this
# build's own, which the tests then depend on. The sanitizer builds of scripts/test point it at the plain
# build's folder, so that they compile the libraries and tests but none of the data tools' runs.
set(KORVANE_TEST_GAME_DIR "" CACHE PATH "Game folder the tests read their data from; empty for this build's")
if(KORVANE_TEST_GAME_DIR)
  set(KORVANE_TESTS_GAME_DIR ${KORVANE_TEST_GAME_DIR})
else()
  set(KORVANE_TESTS_GAME_DIR ${KORVANE_GAME_DIR})
endif()

# Every folder lists its sources by globbing, so adding a file needs no edit of a CMakeLists.txt.
function(korvane_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The .cpp files of every folder below the trees (relative to the calling CMakeLists.txt) but those below
# the excluded folders (relative to it as well).
function(korvane_tree_sources out trees excluded_folders)
  set(result)
  foreach(tree ${trees})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${tree}/*.cpp)
    foreach(file ${found})
      file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${file})
      set(keep TRUE)
      foreach(excluded ${excluded_folders})
        string(FIND "${relative}" "${excluded}/" at)
        if(at EQUAL 0)
          set(keep FALSE)
        endif()
      endforeach()
      if(keep)
        list(APPEND result ${file})
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# korvane_library(<name> [FOLDERS <folder>...] [TREES <folder>...] [EXCLUDE <folder>...]
#                 [SOURCES <file>...] [PUBLIC <library>...] [PRIVATE <library>...])
# A static library of the .cpp files of the folders (relative to the calling CMakeLists.txt, "." for its
# own), of every folder below the trees but the excluded ones, and of the sources given. PUBLIC: what its
# headers need, passed on to whoever links it; PRIVATE: what only its sources need. Includes are rooted
# at the source tree. A library without sources yet is an interface library with the same public links,
# so that the layers above link it unchanged.
function(korvane_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;TREES;EXCLUDE;SOURCES;PUBLIC;PRIVATE")
  korvane_sources(sources ${arg_FOLDERS})
  korvane_tree_sources(tree_sources "${arg_TREES}" "${arg_EXCLUDE}")
  list(APPEND sources ${tree_sources} ${arg_SOURCES})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    if(KORVANE_UNITY)
      korvane_unity(${name})
    endif()
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC})
  endif()
endfunction()

# korvane_write_map(<program>)
# Writes "<program>.map", the symbol map the crash report reads, beside the program each time it links.
function(korvane_write_map program)
  add_dependencies(${program} make_map)
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND make_map $<TARGET_FILE:${program}> $<TARGET_FILE:${program}>.map
    COMMENT "Writing the symbol map of ${program}")
endfunction()

# Unity batches: the .cpp files of one folder of a library or test program compile in one compiler run, so
# the headers they share (the standard library's, GoogleTest's, ours) are read once per folder rather than
# once per file; that halves the build. A file shares its batch with the other files of its folder and only
# with them, so a file added elsewhere never changes what another file is compiled with, and a new file
# joins its folder's batch by being there. File-local names (an anonymous namespace, static functions)
# must therefore differ from those of the folder's other files. GCC takes a class in an anonymous namespace
# for one declared in a header once its file is included into the batch (-Wsubobject-linkage, which the
# test fixtures would trip); in a batch it is what it is meant to be. KORVANE_UNITY=OFF compiles every file
# alone, for example to check that each file includes what it uses.
option(KORVANE_UNITY "Compile each folder of a library or test program as one unity batch" ON)
function(korvane_unity target)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH group ${CMAKE_SOURCE_DIR} ${folder})
    string(REPLACE "/" "_" group "${group}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${group}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endfunction()
# The test programs' own sources, the test support and the peers: unity batches, and -O1 in the optimised
# builds (the code under test keeps the build's level; a test body gains nothing from -O3 but compiles at
# half the speed).
function(korvane_test_compile target)
  if(KORVANE_UNITY)
    korvane_unity(${target})
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# korvane_test_program(<name> [FOLDERS <folder>...] [EXCLUDE <folder>...] [SOURCES <file>...]
#                      LINKS <library>... [DEFINITIONS <definition>...] [DEPENDS <target>...]
#                      [GAME_FOLDER] [MAP] [SERIAL] [OWN_DISPLAY] [TIMEOUT <seconds>] [COST <weight>]
#                      [RESOURCE_LOCK <name> [LOCKED_TESTS <gtest filter>]] [SERIAL_TESTS <gtest filter>]
#                      [LABELS <label>...]
#                      [ENVIRONMENT <VAR=value>...] [RUN <argument>...])
# A test program of the .cpp files under the folders (searched recursively, relative to the calling
# CMakeLists.txt) but the excluded ones, and of the sources given, linked with the libraries and the
# fixtures (test_support). It knows KORVANE_SOURCE_DIR and KORVANE_GAME_DIR (the game folder it reads data
# from); GAME_FOLDER makes it depend on that folder being complete (programs, data, korvane.map), MAP
# writes its own symbol map beside it. Without RUN it is a GoogleTest program whose every test becomes a
# ctest test; with RUN it has a main of its own and is one ctest test, run with those arguments. SERIAL:
# nothing else runs beside its tests; OWN_DISPLAY: each run of the program has an X server of its own
# (tests/support/display), so its tests on the display run side by side. TIMEOUT per test, 300 s unless given;
# COST: ctest's weight for its tests (the costliest start first; the locked ones below twice that);
# RESOURCE_LOCK: its tests never run beside another test holding that lock (a fixed port, say); with
# LOCKED_TESTS, only the tests that gtest filter names hold it. SERIAL_TESTS: the tests whose names match
# run with nothing beside them (tests that measure time, frame rates or deadlines).
function(korvane_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GAME_FOLDER;MAP;SERIAL;OWN_DISPLAY"
                        "TIMEOUT;COST;RESOURCE_LOCK;LOCKED_TESTS;SERIAL_TESTS"
                        "FOLDERS;EXCLUDE;SOURCES;LINKS;DEFINITIONS;DEPENDS;LABELS;ENVIRONMENT;RUN")
  korvane_tree_sources(sources "${arg_FOLDERS}" "${arg_EXCLUDE}")
  list(APPEND sources ${arg_SOURCES})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES KORVANE_TEST_PROGRAM ON)
  korvane_test_compile(${name})
  target_link_libraries(${name} PRIVATE ${arg_LINKS} test_support)
  if(NOT DEFINED arg_RUN)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(arg_OWN_DISPLAY)
    target_link_libraries(${name} PRIVATE own_x_server)
  endif()
  target_compile_definitions(${name} PRIVATE KORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KORVANE_GAME_DIR="${KORVANE_TESTS_GAME_DIR}" ${arg_DEFINITIONS})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(arg_GAME_FOLDER AND NOT KORVANE_TEST_GAME_DIR)
    add_dependencies(${name} game_folder)
  endif()
  if(arg_MAP)
    korvane_write_map(${name})
  endif()

  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${arg_TIMEOUT})
  if(arg_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(arg_RESOURCE_LOCK AND NOT arg_LOCKED_TESTS)
    list(APPEND properties RESOURCE_LOCK ${arg_RESOURCE_LOCK})
  endif()
  if(arg_LABELS)
    list(APPEND properties LABELS "${arg_LABELS}")
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  # ctest starts the costliest tests first; a fresh tree has no timings of its own yet.
  if(arg_COST)
    list(APPEND properties COST ${arg_COST})
  endif()
  if(DEFINED arg_RUN)
    add_test(NAME ${name} COMMAND ${name} ${arg_RUN})
    set_tests_properties(${name} PROPERTIES ${properties})
  elseif((arg_RESOURCE_LOCK AND arg_LOCKED_TESTS) OR arg_SERIAL_TESTS)
    # One discovery for each group of tests, each with the properties of its group; the rest in another.
    set(grouped)
    if(arg_RESOURCE_LOCK AND arg_LOCKED_TESTS)
      # The tests holding the lock run one after the other: their chain starts before the rest.
      set(locked_properties ${properties} RESOURCE_LOCK ${arg_RESOURCE_LOCK})
      if(arg_COST)
        math(EXPR locked_cost "${arg_COST} * 2")
        list(APPEND locked_properties COST ${locked_cost})
      endif()
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${arg_LOCKED_TESTS}"
                           TEST_LIST ${name}_locked PROPERTIES ${locked_properties})
      list(APPEND grouped ${arg_LOCKED_TESTS})
    endif()
    if(arg_SERIAL_TESTS)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${arg_SERIAL_TESTS}"
                           TEST_LIST ${name}_serial PROPERTIES ${properties} RUN_SERIAL TRUE)
      list(APPEND grouped ${arg_SERIAL_TESTS})
    endif()
    list(JOIN grouped ":" grouped)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${grouped}"
                         TEST_LIST ${name}_free PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  endif()
endfunction()
