# The environment's tests write their level and sky fixtures with the writer library of tools/zk3; the
# sample-data tests read the level and skies make_environment writes into the game folder.
if(TARGET battlefield_tests)
  target_link_libraries(battlefield_tests PRIVATE zk3writer)
  add_dependencies(battlefield_tests environment_data)
endif()
if(TARGET game_tests)
  add_dependencies(game_tests environment_data)
endif()
if(TARGET bench_EnvironmentBench)
  target_link_libraries(bench_EnvironmentBench PRIVATE zk3writer)
  add_dependencies(bench_EnvironmentBench environment_data)
endif()

# The environment (height grid, ocean, islands, sky) and its tests under the address sanitizer: the
# environment's sources are compiled again with instrumentation into the test program, the rest (the
# effect manager that the breaking waves call among it) comes from the normal libraries.
if(KORVANE_TESTS)
  file(GLOB environment_asan_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/battlefield/environment/*.cpp
       ${CMAKE_SOURCE_DIR}/tests/battlefield/environment/*.cpp)
  add_executable(environment_asan_tests ${environment_asan_sources})
  target_include_directories(environment_asan_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(environment_asan_tests PRIVATE KORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                          KORVANE_GAME_DIR="${KORVANE_GAME_DIR}")
  target_compile_options(environment_asan_tests PRIVATE -fsanitize=address -fno-omit-frame-pointer -O1 -g)
  target_link_options(environment_asan_tests PRIVATE -fsanitize=address)
  target_link_libraries(environment_asan_tests PRIVATE test_support battlefield engine platform_headless zk3writer
                                                       GTest::gtest GTest::gtest_main)
  add_dependencies(environment_asan_tests environment_data)
  add_test(NAME environment_asan_tests COMMAND environment_asan_tests)
  set_tests_properties(environment_asan_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endif()
