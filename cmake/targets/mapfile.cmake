# Every program that reports crashes gets "<program>.map" written beside it whenever it is linked again.
function(korvane_write_map target)
  if(TARGET ${target})
    set(map $<TARGET_FILE:${target}>.map)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/maps/${target}.stamp
      COMMAND make_map $<TARGET_FILE:${target}> ${map}
      COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/maps/${target}.stamp
      DEPENDS ${target} make_map
      COMMENT "Writing the symbol map of ${target}")
    add_custom_target(${target}_map ALL DEPENDS ${CMAKE_BINARY_DIR}/maps/${target}.stamp)
  endif()
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
korvane_write_map(korvane)
korvane_write_map(engine_tests)
