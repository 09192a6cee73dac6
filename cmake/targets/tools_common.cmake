# The platform tests read what the tools' shared writers write back through the platform's decoders.
if(TARGET platform_tests)
  target_link_libraries(platform_tests PRIVATE tools_common)
endif()
