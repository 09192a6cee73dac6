# The ini reader, the type database and its cache under the address sanitizer: random mutations of a
# definition file and of a cache file. The needed sources are compiled into the program with ASan.
if(KORVANE_TESTS)
  add_executable(defs_fuzz
    ${CMAKE_SOURCE_DIR}/tests/fuzz/DefsFuzz.cpp
    ${CMAKE_SOURCE_DIR}/engine/defs/IniFile.cpp
    ${CMAKE_SOURCE_DIR}/engine/defs/IniErrors.cpp
    ${CMAKE_SOURCE_DIR}/engine/defs/TypeInfo.cpp
    ${CMAKE_SOURCE_DIR}/engine/defs/TypeDatabase.cpp
    ${CMAKE_SOURCE_DIR}/engine/defs/TypeDatabase_cache.cpp
    ${CMAKE_SOURCE_DIR}/engine/core/FatalError.cpp
    ${CMAKE_SOURCE_DIR}/engine/core/Log.cpp
    ${CMAKE_SOURCE_DIR}/engine/core/Settings.cpp
    ${CMAKE_SOURCE_DIR}/engine/core/SettingsTable.cpp
    ${CMAKE_SOURCE_DIR}/engine/core/SceneNode.cpp
    ${CMAKE_SOURCE_DIR}/platform/FileSystem.cpp
    ${CMAKE_SOURCE_DIR}/platform/SettingsStore.cpp
    ${CMAKE_SOURCE_DIR}/platform/ShellOpen.cpp)
  target_include_directories(defs_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(defs_fuzz PRIVATE -fsanitize=address -fno-omit-frame-pointer -g)
  target_link_options(defs_fuzz PRIVATE -fsanitize=address)
  target_link_libraries(defs_fuzz PRIVATE test_support Threads::Threads)
  add_test(NAME defs_fuzz COMMAND defs_fuzz 3000)
  set_tests_properties(defs_fuzz PROPERTIES TIMEOUT 600 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1")
endif()
