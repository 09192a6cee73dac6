# Copies the content folder into the game folder, leaving out the build files; unchanged files are skipped.
# The viewer's sample settings live in Viewer\ : a "Viewer.ini" left at the root by an older build would
# start the viewer instead of the main menu, so it goes.
# The campaign files in Missions\ name the unit, gun and resupply records of the airplanes, boats, infantry,
# tanks and guns; until the game registers those kinds every mission would be a data error and stop the
# start, so the folder stays out of the game folder (the game then has no missions) until they exist.
file(COPY ${SRC}/ DESTINATION ${DST} PATTERN "CMakeLists.txt" EXCLUDE PATTERN "*.cmake" EXCLUDE
     PATTERN "Missions" EXCLUDE)
file(REMOVE ${DST}/Viewer.ini)
file(REMOVE_RECURSE ${DST}/Missions)
