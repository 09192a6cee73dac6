# The checksum tests compare against zlib's CRC-32; the particle tests write their files with the tool's
# writer.
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE PkgConfig::ZLIB particle_writer)
endif()
