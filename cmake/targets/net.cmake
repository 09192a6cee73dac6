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

# A session in a process of its own, driven through its standard input by the network tests.
if(KORVANE_TESTS)
  add_executable(net_peer ${CMAKE_SOURCE_DIR}/tests/netpeer/NetPeerMain.cpp)
  target_link_libraries(net_peer PRIVATE engine platform_net test_support)
  if(TARGET engine_tests)
    add_dependencies(engine_tests net_peer)
    target_compile_definitions(engine_tests PRIVATE KORVANE_NET_PEER="$<TARGET_FILE:net_peer>")
  endif()
endif()

# The network benchmark talks to peers of its own on 127.0.0.1 over the real transport.
if(TARGET bench_NetReliableBench)
  target_link_libraries(bench_NetReliableBench PRIVATE platform_net)
endif()
