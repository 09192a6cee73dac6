# The ini parsing benchmark measures against Debian's libinih in the same run.
if(TARGET bench_IniParse)
  pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
  target_link_libraries(bench_IniParse PRIVATE PkgConfig::INIH)
endif()
