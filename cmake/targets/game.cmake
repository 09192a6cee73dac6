# The game tests write their model fixtures with the writer library of tools/zk3.
if(TARGET game_tests)
  target_link_libraries(game_tests PRIVATE zk3writer)
endif()
# The viewer's frame-rate program copies the game folder for each of its runs.
if(TARGET timed_ViewerFrameRate)
  target_compile_definitions(timed_ViewerFrameRate PRIVATE KORVANE_GAME_DIR="${KORVANE_GAME_DIR}")
  target_link_libraries(timed_ViewerFrameRate PRIVATE platform_net)
  add_dependencies(timed_ViewerFrameRate korvane game_data)
endif()
