# The game tests write their model fixtures with the writer library of tools/zk3.
if(TARGET game_tests)
  target_link_libraries(game_tests PRIVATE zk3writer)
endif()
