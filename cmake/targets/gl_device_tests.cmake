# The OpenGL graphics device under Xvfb and Mesa: one test program that links the real backend (the
# per-layer test programs link only the test backend).
if(KORVANE_TESTS)
  file(GLOB gl_device_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gl_device/*.cpp)
  if(gl_device_sources)
    add_executable(gl_device_tests ${gl_device_sources})
    target_link_libraries(gl_device_tests PRIVATE platform_sdl platform_headless test_support GTest::gtest GTest::gtest_main)
    gtest_discover_tests(gl_device_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
  endif()
endif()
