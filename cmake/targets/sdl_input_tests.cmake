# The real keyboard and mouse backend under Xvfb, driven with xdotool: one test program linking the SDL
# backend. Its tests move the shared pointer and type into the shared display, so they run alone.
if(KORVANE_TESTS)
  file(GLOB sdl_input_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sdl_input/*.cpp)
  if(sdl_input_sources)
    add_executable(sdl_input_tests ${sdl_input_sources})
    target_link_libraries(sdl_input_tests PRIVATE engine platform_sdl test_support GTest::gtest GTest::gtest_main)
    gtest_discover_tests(sdl_input_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  endif()
endif()
