# Copies the content folder into the game folder, leaving out the build files; unchanged files are skipped.
file(COPY ${SRC}/ DESTINATION ${DST} PATTERN "CMakeLists.txt" EXCLUDE PATTERN "*.cmake" EXCLUDE)
