# The peer-session transport on ENet: the same code in the game and in the network tests on 127.0.0.1,
# so it is a library of its own that both link.
file(GLOB PLATFORM_NET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/net/*.cpp)
add_library(platform_net STATIC ${PLATFORM_NET_SOURCES})
target_link_libraries(platform_net PUBLIC platform PRIVATE PkgConfig::ENET)

foreach(program korvane platform_tests engine_tests)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE platform_net)
  endif()
endforeach()
