# Copies the content folder into the game folder, leaving out the build files; unchanged files are skipped.
# The viewer's sample settings live in Viewer\ : a "Viewer.ini" left at the root by an older build would
# start the viewer instead of the main menu, so it goes.
file(COPY ${SRC}/ DESTINATION ${DST} PATTERN "CMakeLists.txt" EXCLUDE PATTERN "*.cmake" EXCLUDE)
file(REMOVE ${DST}/Viewer.ini)
