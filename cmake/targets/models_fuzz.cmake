# Mutation fuzz test of the zk3 reader, built with the address sanitizer: the reader's sources are compiled
# again with instrumentation into the test program, the rest comes from the normal libraries.
if(KORVANE_TESTS)
  add_executable(models_fuzz
    ${CMAKE_SOURCE_DIR}/tests/fuzz/ModelFuzz.cpp
    ${CMAKE_SOURCE_DIR}/engine/model/Model.cpp
    ${CMAKE_SOURCE_DIR}/engine/model/Model_load.cpp
    ${CMAKE_SOURCE_DIR}/engine/render/FvfLayout.cpp)
  target_compile_options(models_fuzz PRIVATE -fsanitize=address -fno-omit-frame-pointer -O1 -g)
  target_link_options(models_fuzz PRIVATE -fsanitize=address)
  target_link_libraries(models_fuzz PRIVATE engine test_support)
  add_test(NAME models_fuzz COMMAND models_fuzz 20000)
  set_tests_properties(models_fuzz PROPERTIES TIMEOUT 300 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endif()
