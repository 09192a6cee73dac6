# The checksum tests compare against zlib's CRC-32.
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE PkgConfig::ZLIB)
endif()
