# The game's data folder, generated from content/ into ${CMAKE_BINARY_DIR}/GameData.
#
#   content/words/<path>          word files, plain UTF-8 -> GameData/<path> enciphered, stored with
#                                 an "E" before the first "." (through the wordfile tool)
#   content/textures/<name>.svg   pictures -> GameData/Texture/<name> (the name ends in .tga, .bmp
#                                 or .dds and chooses the format), rasterised by rsvg-convert
#   content/music/<tune>.txt      note lists -> GameData/Music/MIDI/<tune>.mid (midigen)
#   tools/xgen                    models -> GameData/XFile, and the combination master source
#   tools/sfxgen                  effects -> GameData/Music/SE/*.wav
#   tools/texgen                  noise textures of the models, and the PNG -> TGA/BMP/DDS writer
#
# Every output has its own rule, so a rebuild redoes only what changed.
find_program(TP_RSVG_CONVERT rsvg-convert REQUIRED)

set(TP_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
set(TP_GAMEDATA_DIR ${CMAKE_BINARY_DIR}/GameData)
set(TP_GAMEDATA_WORK ${CMAKE_BINARY_DIR}/gamedata-work)
set(tp_gamedata_outputs)

# Folders the game writes into; no save file is shipped.
set(tp_folders_stamp ${TP_GAMEDATA_WORK}/folders.stamp)
add_custom_command(OUTPUT ${tp_folders_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TP_GAMEDATA_DIR}/Save "${TP_GAMEDATA_DIR}/Text/セーブデータ"
  COMMAND ${CMAKE_COMMAND} -E touch ${tp_folders_stamp}
  COMMENT "GameData folders")
list(APPEND tp_gamedata_outputs ${tp_folders_stamp})

# Models, and the combination master that names a tank model for every part combination.
set(tp_xgen_stamp ${TP_GAMEDATA_WORK}/xgen.stamp)
set(tp_combo_source ${TP_GAMEDATA_WORK}/CombinationPartsMaster.Dat)
add_custom_command(OUTPUT ${tp_xgen_stamp}
  BYPRODUCTS ${tp_combo_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TP_GAMEDATA_WORK}
  COMMAND xgen ${TP_CONTENT_DIR}/words/Data/PartsMaster.Dat ${TP_GAMEDATA_DIR}/XFile ${tp_combo_source}
  COMMAND ${CMAKE_COMMAND} -E touch ${tp_xgen_stamp}
  DEPENDS xgen ${TP_CONTENT_DIR}/words/Data/PartsMaster.Dat
  COMMENT "Models (xgen)")
list(APPEND tp_gamedata_outputs ${tp_xgen_stamp})

# Sound effects.
set(tp_sfx_files Hit1.wav Laser1.wav MissileEx.wav Explosion.wav AppearMoney.wav GetMoney.wav)
list(TRANSFORM tp_sfx_files PREPEND ${TP_GAMEDATA_DIR}/Music/SE/ OUTPUT_VARIABLE tp_sfx_outputs)
add_custom_command(OUTPUT ${tp_sfx_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TP_GAMEDATA_DIR}/Music/SE
  COMMAND sfxgen ${TP_GAMEDATA_DIR}/Music/SE
  DEPENDS sfxgen
  COMMENT "Sound effects (sfxgen)")
list(APPEND tp_gamedata_outputs ${tp_sfx_outputs})

# Music.
file(GLOB tp_tunes CONFIGURE_DEPENDS ${TP_CONTENT_DIR}/music/*.txt)
foreach(tune ${tp_tunes})
  get_filename_component(name ${tune} NAME_WE)
  set(out ${TP_GAMEDATA_DIR}/Music/MIDI/${name}.mid)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TP_GAMEDATA_DIR}/Music/MIDI
    COMMAND midigen ${tune} ${out}
    DEPENDS midigen ${tune}
    COMMENT "Music ${name}.mid")
  list(APPEND tp_gamedata_outputs ${out})
endforeach()

# Noise textures that the models' materials name: file, size, seed, two colours.
set(tp_noise_textures
  "XTexSand1.bmp 256 11 176 146 98 226 200 150"
  "XTexGrass1.bmp 256 12 58 96 40 112 150 70"
  "XTexRock1.bmp 256 13 92 88 84 160 154 146"
  "XTexWall1.bmp 128 14 120 118 124 180 178 184")
foreach(spec ${tp_noise_textures})
  separate_arguments(args UNIX_COMMAND "${spec}")
  list(GET args 0 name)
  list(REMOVE_AT args 0)
  set(out ${TP_GAMEDATA_DIR}/Texture/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TP_GAMEDATA_DIR}/Texture
    COMMAND texgen noise ${out} ${args}
    DEPENDS texgen
    COMMENT "Texture ${name}")
  list(APPEND tp_gamedata_outputs ${out})
endforeach()

# Pictures drawn as SVG; the shared style sheet and fonts come through fontconfig.
file(GLOB_RECURSE tp_svgs CONFIGURE_DEPENDS RELATIVE ${TP_CONTENT_DIR}/textures ${TP_CONTENT_DIR}/textures/*.svg)
foreach(rel ${tp_svgs})
  string(REGEX REPLACE "\\.svg$" "" target_rel "${rel}")
  set(out "${TP_GAMEDATA_DIR}/Texture/${target_rel}")
  set(png "${TP_GAMEDATA_WORK}/png/${target_rel}.png")
  get_filename_component(out_dir "${out}" DIRECTORY)
  get_filename_component(png_dir "${png}" DIRECTORY)
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}" "${png_dir}"
    COMMAND ${TP_RSVG_CONVERT} -o "${png}" "${TP_CONTENT_DIR}/textures/${rel}"
    COMMAND texgen convert "${png}" "${out}"
    DEPENDS texgen "${TP_CONTENT_DIR}/textures/${rel}"
    COMMENT "Texture ${target_rel}")
  list(APPEND tp_gamedata_outputs "${out}")
endforeach()

# Word files: converted to code page 932 and enciphered by the wordfile tool.
function(tp_stored_name rel out_var)
  string(FIND "${rel}" "." dot)
  if(dot LESS 0)
    message(FATAL_ERROR "word file ${rel} has no \".\" in its name")
  endif()
  string(SUBSTRING "${rel}" 0 ${dot} head)
  string(SUBSTRING "${rel}" ${dot} -1 tail)
  set(${out_var} "${head}E${tail}" PARENT_SCOPE)
endfunction()

if(TARGET wordfile)
  file(GLOB_RECURSE tp_words CONFIGURE_DEPENDS RELATIVE ${TP_CONTENT_DIR}/words ${TP_CONTENT_DIR}/words/*)
  set(tp_word_jobs)
  foreach(rel ${tp_words})
    list(APPEND tp_word_jobs "${rel}|${TP_CONTENT_DIR}/words/${rel}|")
  endforeach()
  list(APPEND tp_word_jobs "Data/CombinationPartsMaster.Dat|${tp_combo_source}|${tp_xgen_stamp}")
  foreach(job ${tp_word_jobs})
    string(REPLACE "|" ";" parts "${job}")
    list(GET parts 0 rel)
    list(GET parts 1 src)
    list(GET parts 2 dep)
    tp_stored_name("${rel}" stored)
    set(out "${TP_GAMEDATA_DIR}/${stored}")
    get_filename_component(out_dir "${out}" DIRECTORY)
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
      COMMAND wordfile encipher "${src}" "${out}" > /dev/null
      DEPENDS wordfile "${src}" ${dep}
      COMMENT "Word file ${rel}")
    list(APPEND tp_gamedata_outputs "${out}")
  endforeach()
else()
  message(STATUS "GameData: the wordfile tool is not in this tree; word files are not generated")
endif()

add_custom_target(gamedata ALL DEPENDS ${tp_gamedata_outputs})

# The finished folder read back through the game's readers: a broken cross-reference fails
# the build, naming the file and what is missing.
if(TARGET gamedatacheck)
  set(tp_check_stamp ${TP_GAMEDATA_WORK}/check.stamp)
  add_custom_command(OUTPUT ${tp_check_stamp}
    COMMAND gamedatacheck ${TP_GAMEDATA_DIR} --words ${TP_CONTENT_DIR}/words
    COMMAND ${CMAKE_COMMAND} -E touch ${tp_check_stamp}
    DEPENDS gamedatacheck ${tp_gamedata_outputs}
    COMMENT "Checking GameData")
  add_custom_target(gamedata_check ALL DEPENDS ${tp_check_stamp})
  add_dependencies(gamedata_check gamedata)
endif()
