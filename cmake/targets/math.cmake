# The checksum tests compare against zlib's CRC-32; the particle tests write their files with the tool's
# writer.
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE PkgConfig::ZLIB particle_writer)
endif()

# Particles on the real OpenGL device in a window: run by ctest under the Xvfb that scripts/test starts.
if(KORVANE_TESTS)
  add_executable(particles_gl_tests ${CMAKE_SOURCE_DIR}/tests/gl/ParticleRenderTest.cpp)
  target_link_libraries(particles_gl_tests PRIVATE engine platform_sdl particle_writer test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(particles_gl_tests PRIVATE KORVANE_GAME_DIR="${KORVANE_GAME_DIR}")
  add_dependencies(particles_gl_tests game_data)
  gtest_discover_tests(particles_gl_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE
                       ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
endif()
