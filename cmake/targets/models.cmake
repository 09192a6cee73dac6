# The model tests and benchmarks build their zk3 fixtures with the writer library of tools/zk3.
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE zk3writer)
endif()
foreach(bench bench_ModelLoad bench_ModelInstanceUpdate bench_TrailStrip)
  if(TARGET ${bench})
    target_link_libraries(${bench} PRIVATE zk3writer)
  endif()
endforeach()

# Models on the real OpenGL device in a window: run by ctest under the Xvfb that scripts/test starts.
if(KORVANE_TESTS)
  add_executable(models_gl_tests ${CMAKE_SOURCE_DIR}/tests/gl/ModelRenderTest.cpp)
  target_link_libraries(models_gl_tests PRIVATE engine platform_sdl test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(models_gl_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                       ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()
