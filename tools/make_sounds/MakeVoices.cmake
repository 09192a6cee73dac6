# Speaks every line of voices.txt with espeak-ng into the game folder. Run with -DLIST=... -DDST=...
# -DESPEAK=... -DSTAMP=...
# espeak-ng's sound library writes into $XDG_CONFIG_HOME even when it only writes files: keep that in the
# build tree, away from the user's own settings.
get_filename_component(stamp_folder ${STAMP} DIRECTORY)
set(ENV{XDG_CONFIG_HOME} ${stamp_folder}/espeak-config)
file(STRINGS ${LIST} entries REGEX "^[^#].*\\|.*\\|")
foreach(entry ${entries})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 path)
  list(GET fields 1 voice)
  list(GET fields 2 text)
  get_filename_component(folder ${DST}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${ESPEAK} -v ${voice} -s 150 -w ${DST}/${path} "${text}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "espeak-ng could not speak ${path}")
  endif()
endforeach()
file(TOUCH ${STAMP})
