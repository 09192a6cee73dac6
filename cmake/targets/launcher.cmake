# The whole-program tests start autorun from the game folder.
if(TARGET e2e_tests)
  add_dependencies(e2e_tests autorun)
endif()
