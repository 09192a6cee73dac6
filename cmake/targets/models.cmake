# The model tests and benchmarks build their zk3 fixtures with the writer library of tools/zk3.
if(TARGET engine_tests)
  target_link_libraries(engine_tests PRIVATE zk3writer)
endif()
foreach(bench bench_ModelLoad bench_ModelInstanceUpdate bench_TrailStrip)
  if(TARGET ${bench})
    target_link_libraries(${bench} PRIVATE zk3writer)
  endif()
endforeach()
