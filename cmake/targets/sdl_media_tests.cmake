# The real sound and video backends, tested through SDL's disk audio driver and under Xvfb: one test
# program that links the SDL backend (the per-layer test programs link only the test backend).
if(KORVANE_TESTS)
  file(GLOB sdl_media_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sdl_media/*.cpp)
  if(sdl_media_sources)
    add_executable(sdl_media_tests ${sdl_media_sources})
    target_link_libraries(sdl_media_tests PRIVATE engine platform_sdl test_support GTest::gtest GTest::gtest_main)
    target_compile_definitions(sdl_media_tests PRIVATE KORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                       KORVANE_GAME_DIR="${KORVANE_GAME_DIR}")
    # The video tests press keys on the shared display, so nothing else may run beside them.
    gtest_discover_tests(sdl_media_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  endif()
endif()
