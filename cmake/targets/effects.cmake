# The effect tests read the sample data set from the game folder.
if(TARGET battlefield_tests)
  add_dependencies(battlefield_tests game_data)
endif()
