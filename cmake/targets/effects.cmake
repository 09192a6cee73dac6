# The effect tests write their model fixtures with the writer library of tools/zk3 and read the sample
# data set from the game folder; the effect benchmark attaches effects to a written model too.
if(TARGET battlefield_tests)
  target_link_libraries(battlefield_tests PRIVATE zk3writer)
  add_dependencies(battlefield_tests game_data)
endif()
if(TARGET bench_EffectManagerBench)
  target_link_libraries(bench_EffectManagerBench PRIVATE zk3writer)
endif()
