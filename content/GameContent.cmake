# The game's content packs, built into ${CMAKE_BINARY_DIR}/bin/:
# "Quorvane.ypk" (everything the game loads by name) and
# "QuorvaneVersion.ypk" ("Version.ini").
#
# content/game/ holds the readable sources in kind folders. Folders whose
# files only a converter reads are not packed as they are:
#   palettes/    ".palette" text          -> ".pal"            (gamecontent palette)
#   tilesets/    XML and pixel art        -> ".bmp" and the side files ".col",
#                                            ".cus", ".ani"   (gamecontent tileset)
#   textures/    pixel art                -> 8-bit ".bmp"     (gamecontent indexed),
#                                            status_glyphs.pxa -> DDS (pictures);
#                sign lists ".signs"      -> 8-bit ".bmp"     (gamecontent signs,
#                                            in the letters of fonts/signletters.pxa)
#   maps/        XML                      -> ".map"           (gamecontent map)
#   songs/       note lists               -> ".yms"           (gamecontent song)
#   sounds/      ".sfx" recipes           -> ".wav"           (gamecontent sound)
#   definitions/ XML                      -> ".ydd"           (defcompile, checked
#                                                                by gamecontent definitions)
#   maps/ and definitions/ together       -> the randomizer's location files
#                                            made from the items and shops
#                                            they place, and "HXB_RndMnfst.txt"
#                                            (gamecontent locations)
#   campaigns/   XML                      -> ".qdd"           (defcompile)
#   version/     "Version.ini"            -> QuorvaneVersion.ypk
# The fonts, the CRT models and the drawn textures come from gamecontent's
# "pictures" and "meshes" commands; every other folder (strings/, fonts/ with
# the font licences, effects/) is packed as it is, a file under the path below
# its kind folder. A source that does not convert stops the build with its
# file and line; the pack is then not written, and every converter writes
# through a temporary file, so no half-made file is ever packed.

set(game_source_dir "${CMAKE_CURRENT_SOURCE_DIR}/game")
set(game_generated_dir "${CMAKE_CURRENT_BINARY_DIR}/game_generated")
set(game_definitions_dir "${CMAKE_CURRENT_BINARY_DIR}/game_definitions")
set(game_stage_dir "${CMAKE_CURRENT_BINARY_DIR}/game_stage")
set(game_version_stage_dir "${CMAKE_CURRENT_BINARY_DIR}/game_version_stage")
set(game_pack "${CMAKE_BINARY_DIR}/bin/Quorvane.ypk")
set(game_version_pack "${CMAKE_BINARY_DIR}/bin/QuorvaneVersion.ypk")
set(game_palette_source "${game_source_dir}/palettes/nes_palette_w_trans.palette")
set(game_source_folders palettes tilesets textures maps songs sounds definitions campaigns version)

# The game's fonts: the Spleen pixel fonts of the Debian package fonts-spleen.
find_file(QV_SPLEEN_SMALL spleen-5x8.pcf.gz PATHS /usr/share/fonts/X11/misc NO_DEFAULT_PATH)
find_file(QV_SPLEEN_LARGE spleen-16x32.pcf.gz PATHS /usr/share/fonts/X11/misc NO_DEFAULT_PATH)
if(NOT QV_SPLEEN_SMALL OR NOT QV_SPLEEN_LARGE)
  message(FATAL_ERROR "The game's fonts are made from the Debian package fonts-spleen, which is not "
                      "installed (bash tools/dev.sh installs what is missing).")
endif()

set(game_generated_files)
# One converter run per source: adds the command and its outputs.
function(game_convert outputs)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMMENT" "SOURCES;ARGS")
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${game_generated_dir}"
    COMMAND gamecontent ${arg_ARGS}
    DEPENDS gamecontent ${arg_SOURCES}
    COMMENT "${arg_COMMENT}"
    VERBATIM)
  set(game_generated_files ${game_generated_files} ${outputs} PARENT_SCOPE)
endfunction()

file(GLOB game_palettes CONFIGURE_DEPENDS "${game_source_dir}/palettes/*.palette")
foreach(source IN LISTS game_palettes)
  get_filename_component(name "${source}" NAME_WE)
  game_convert("${game_generated_dir}/${name}.pal" SOURCES "${source}"
               ARGS palette "${source}" "${game_generated_dir}/${name}.pal" COMMENT "Palette ${name}.pal")
endforeach()

file(GLOB game_tilesets CONFIGURE_DEPENDS "${game_source_dir}/tilesets/*.xml")
file(GLOB game_tileset_art CONFIGURE_DEPENDS "${game_source_dir}/tilesets/*.pxa")
foreach(source IN LISTS game_tilesets)
  get_filename_component(name "${source}" NAME_WE)
  set(outputs)
  foreach(extension bmp col cus ani)
    list(APPEND outputs "${game_generated_dir}/${name}.${extension}")
  endforeach()
  game_convert("${outputs}" SOURCES "${source}" ${game_tileset_art} "${game_palette_source}"
               ARGS tileset "${source}" "${game_palette_source}" "${game_generated_dir}" COMMENT "Tile set ${name}")
endforeach()

# status_glyphs.pxa becomes a DDS in the pictures step; the other pixel art
# becomes 8-bit BMPs in the art palette, or in a palette of the picture's own
# name (the townsfolk sheet's pure key colours are no art colours).
file(GLOB game_textures CONFIGURE_DEPENDS "${game_source_dir}/textures/*.pxa")
foreach(source IN LISTS game_textures)
  get_filename_component(name "${source}" NAME_WE)
  if(name STREQUAL "status_glyphs")
    continue()
  endif()
  set(picture_palette "${game_palette_source}")
  if(EXISTS "${game_source_dir}/palettes/${name}.palette")
    set(picture_palette "${game_source_dir}/palettes/${name}.palette")
  endif()
  game_convert("${game_generated_dir}/${name}.bmp" SOURCES "${source}" "${picture_palette}"
               ARGS indexed "${source}" "${picture_palette}" "${game_generated_dir}/${name}.bmp"
               COMMENT "Picture ${name}.bmp")
endforeach()

# Sheets of painted signs, lettered in the sign letters.
set(game_sign_letters "${game_source_dir}/fonts/signletters.pxa")
file(GLOB game_sign_sheets CONFIGURE_DEPENDS "${game_source_dir}/textures/*.signs")
foreach(source IN LISTS game_sign_sheets)
  get_filename_component(name "${source}" NAME_WE)
  game_convert("${game_generated_dir}/${name}.bmp" SOURCES "${source}" "${game_sign_letters}" "${game_palette_source}"
               ARGS signs "${source}" "${game_sign_letters}" "${game_palette_source}" "${game_generated_dir}/${name}.bmp"
               COMMENT "Signs ${name}.bmp")
endforeach()

# A map checks that every entity it places has its definition source.
file(GLOB game_maps CONFIGURE_DEPENDS "${game_source_dir}/maps/*.xml")
file(GLOB game_definition_sources CONFIGURE_DEPENDS "${game_source_dir}/definitions/*.xml")
foreach(source IN LISTS game_maps)
  get_filename_component(name "${source}" NAME_WE)
  game_convert("${game_generated_dir}/${name}.map" SOURCES "${source}" ${game_definition_sources}
               ARGS map "${source}" "${game_source_dir}/definitions" "${game_generated_dir}/${name}.map"
               COMMENT "Map ${name}.map")
endforeach()

# Every door, pad and edge of the campaign leads to a map, room and entity
# that exist; a broken link stops the build before the pack is made.
file(GLOB game_campaign_sources CONFIGURE_DEPENDS "${game_source_dir}/campaigns/*.xml")
set(game_link_checks)
foreach(source IN LISTS game_campaign_sources)
  get_filename_component(name "${source}" NAME_WE)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/game_links_${name}.checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND gamecontent links "${source}" "${game_source_dir}/maps" "${game_source_dir}/definitions" "${stamp}"
    DEPENDS gamecontent "${source}" ${game_maps} ${game_definition_sources}
    COMMENT "Links of the campaign ${name}"
    VERBATIM)
  list(APPEND game_link_checks "${stamp}")
endforeach()

# A definition that could not work in play (a script deleting its own entity
# without a "Delete" node) stops the build; the stamp lists what was checked.
set(game_definitions_checked "${CMAKE_CURRENT_BINARY_DIR}/game_definitions_checked.txt")
game_convert("${game_definitions_checked}" SOURCES ${game_definition_sources}
             ARGS definitions "${game_source_dir}/definitions" "${game_definitions_checked}"
             COMMENT "Checking the entity definitions")

# The randomizer's location files, made from the item and shop definitions
# the main campaign's map sources place, and its manifest; the sources are
# checked first:
# every room reachable through rooms whose needs it covers, every location of
# the randomizer's table placed once, enough places for the key items.
set(game_randomized_campaign "${game_source_dir}/campaigns/HXB.xml")
set(game_locations_dir "${CMAKE_CURRENT_BINARY_DIR}/game_locations")
set(game_manifest "${game_locations_dir}/HXB_RndMnfst.txt")

# The reach solver (gamecontent reach, tools/gamecontent/ReachCheck.h) moves
# the Player through every room of the campaign from its ways in: every
# location reachable, no way out of a map by a side with nothing behind it,
# no place the Player reaches and cannot get out of, the written needs as
# found, nothing a player needs under the HUD minimap.
# QV_REACH_CHECK runs it and lists what it finds in game_reach.txt;
# QV_REACH_BLOCKING makes a finding stop the build, and the manifest take
# the needs the solver found (from the report) in place of the written ones.
option(QV_REACH_CHECK "Run the reach solver over the demo campaign and report what it finds" ON)
option(QV_REACH_BLOCKING "Stop the build on a reach finding; the manifest's needs come from the solver" ON)
set(game_reach_report "${CMAKE_CURRENT_BINARY_DIR}/game_reach.txt")
set(game_reach_outputs)
set(game_locations_needs)
if(QV_REACH_CHECK OR QV_REACH_BLOCKING)
  set(game_reach_warn --warn)
  if(QV_REACH_BLOCKING)
    set(game_reach_warn)
    set(game_locations_needs "${game_reach_report}")
  endif()
  add_custom_command(
    OUTPUT "${game_reach_report}"
    COMMAND gamecontent reach "${game_randomized_campaign}" "${game_source_dir}/maps"
            "${game_source_dir}/definitions" "${game_source_dir}/tilesets" "${game_reach_report}" ${game_reach_warn}
    DEPENDS gamecontent "${game_randomized_campaign}" ${game_maps} ${game_definition_sources} ${game_tilesets}
    COMMENT "The reach solver over the campaign's rooms"
    VERBATIM)
  list(APPEND game_reach_outputs "${game_reach_report}")
endif()

# Where two rooms of the campaign touch, the cells either side match (the
# game logs a face of the neighbour's cell as a mismatched border tile), and
# no two rooms share a collision layout but for a few cells.
set(game_layouts_checked "${CMAKE_CURRENT_BINARY_DIR}/game_layouts.checked")
add_custom_command(
  OUTPUT "${game_layouts_checked}"
  COMMAND gamecontent layouts "${game_randomized_campaign}" "${game_source_dir}/maps"
          "${game_source_dir}/definitions" "${game_source_dir}/tilesets" "${game_layouts_checked}"
  DEPENDS gamecontent "${game_randomized_campaign}" ${game_maps} ${game_definition_sources} ${game_tilesets}
  COMMENT "Borders and likeness of the campaign's rooms"
  VERBATIM)

add_custom_command(
  OUTPUT "${game_manifest}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${game_locations_dir}"
  COMMAND gamecontent locations "${game_randomized_campaign}" "${game_source_dir}/maps"
          "${game_source_dir}/definitions" "${game_locations_dir}" ${game_locations_needs}
  DEPENDS gamecontent "${game_randomized_campaign}" ${game_maps} ${game_definition_sources} ${game_reach_outputs}
  COMMENT "The randomizer's locations and manifest"
  VERBATIM)

file(GLOB game_songs CONFIGURE_DEPENDS "${game_source_dir}/songs/*.song")
foreach(source IN LISTS game_songs)
  get_filename_component(name "${source}" NAME_WE)
  game_convert("${game_generated_dir}/${name}.yms" SOURCES "${source}"
               ARGS song "${source}" "${game_generated_dir}/${name}.yms" COMMENT "Song ${name}.yms")
endforeach()

file(GLOB game_sounds CONFIGURE_DEPENDS "${game_source_dir}/sounds/*.sfx")
foreach(source IN LISTS game_sounds)
  get_filename_component(name "${source}" NAME_WE)
  game_convert("${game_generated_dir}/${name}.wav" SOURCES "${source}"
               ARGS sound "${source}" "${game_generated_dir}/${name}.wav" COMMENT "Sound ${name}.wav")
endforeach()

game_convert("${game_generated_dir}/Screen.m3d;${game_generated_dir}/Monitor2.m3d"
             ARGS meshes "${game_generated_dir}" COMMENT "The CRT models")

set(game_picture_names
  PressStart2P_6.dds PressStart2P_6.uv ProbaPro_40_1024.dds ProbaPro_40_1024.uv
  title_text.dds calibration.dds status_glyphs.dds xbox_pixel.dds gen_pixel.dds quor_underlay.dds
  static.dds static_line.dds crt_dist_1.dds scanlines_tall_crt_wide.dds
  blank.bmp ntschack.bmp crttuner_back.bmp crtref.bmp
  demo_attr_1.bmp demo_attr_2.bmp demo_attr_3.bmp demo_attr_4.bmp demo_attr_5.bmp demo_attr_6.bmp
  demo_attr_7.bmp)
list(TRANSFORM game_picture_names PREPEND "${game_generated_dir}/" OUTPUT_VARIABLE game_picture_files)
game_convert("${game_picture_files}"
             SOURCES "${game_palette_source}" "${QV_SPLEEN_SMALL}" "${QV_SPLEEN_LARGE}" ${game_textures}
                     ${game_tileset_art} "${game_source_dir}/fonts/small_guillemets.pxa"
             ARGS pictures "${game_source_dir}" "${game_palette_source}" "${QV_SPLEEN_SMALL}" "${QV_SPLEEN_LARGE}"
                  "${game_generated_dir}"
             COMMENT "The game's fonts and drawn pictures")

# Definitions and campaigns: the definition compiler, one converter for both.
set(game_definition_outputs)
if(COMMAND qv_compile_definitions)
  qv_compile_definitions(game_definitions SOURCE_DIR "${game_source_dir}/definitions"
                         OUTPUT_DIR "${game_definitions_dir}")
  qv_compile_definitions(game_campaigns SOURCE_DIR "${game_source_dir}/campaigns"
                         OUTPUT_DIR "${game_definitions_dir}" EXTENSION ".qdd")
  list(APPEND game_definition_outputs ${game_definitions_OUTPUTS} ${game_campaigns_OUTPUTS})
else()
  message(WARNING "The definition compiler is missing: Quorvane.ypk is packed without its definitions.")
endif()

# Effects written from templates into a folder of their own (the game's
# render tests mount it beside content/game/effects):
#  - every full-screen pass takes the engine's full-screen quad vertex shader,
#    the two CRT models the engine's model vertex shader (the face has no
#    normals; its shader does not read them);
#  - the two glow passes are one tap shader reading different buffers;
#  - the five pre-HUD effects are the engine's anti-aliasing shader of each
#    level (everything before its main) with the game's own main after it.
set(game_generated_effects_dir "${CMAKE_CURRENT_BINARY_DIR}/game_generated_effects")
set(game_generated_effect_files)
set(game_fullscreen_vs "${engine_source_dir}/effects/__YOTL_FXAA_None_PreHUDPassTechnique_P0_VS.glsl")
set(game_fullscreen_passes ntsc_NTSC_P0 composite_Composite_P0 post_Low_PostProcessDownsample_P0
    post_Low_PostProcessUpsample_P0)
list(APPEND game_fullscreen_passes anaglyph_Anaglyph_P0 static_StaticTech_P0 crtref_CRTRefTech_P0)
set(game_prehud_levels None Low Medium High Ultra)
foreach(level IN LISTS game_prehud_levels)
  list(APPEND game_fullscreen_passes "Quorvane_FXAA_${level}_PreHUDPassTechnique_P0"
       "Quorvane_FXAA_${level}_PreHUDSquareTechnique_P0")
endforeach()
foreach(pass IN LISTS game_fullscreen_passes)
  configure_file("${game_fullscreen_vs}" "${game_generated_effects_dir}/${pass}_VS.glsl" COPYONLY)
  list(APPEND game_generated_effect_files "${game_generated_effects_dir}/${pass}_VS.glsl")
endforeach()

# The tuner's two quads are placed by their material's transform like the
# engine's calibration picture.
configure_file("${engine_source_dir}/effects/__YOTL_Default_Calibration_CalibrationTech_P0_VS.glsl"
               "${game_generated_effects_dir}/tuner_TunerTech_P0_VS.glsl" COPYONLY)
list(APPEND game_generated_effect_files "${game_generated_effects_dir}/tuner_TunerTech_P0_VS.glsl")

set(game_model_vs "${engine_source_dir}/effects/__YOTL_ZLT_Mesh_ZLTMeshTech_P0_VS.glsl")
foreach(pass IN ITEMS screen_Screen_P0 monitor_MonitorTech_P0)
  configure_file("${game_model_vs}" "${game_generated_effects_dir}/${pass}_VS.glsl" COPYONLY)
  list(APPEND game_generated_effect_files "${game_generated_effects_dir}/${pass}_VS.glsl")
endforeach()

# The full map's pass is the minimap's: the same shaders and settings under
# the full map's effect and technique names.
foreach(stage IN ITEMS VS.glsl PS.glsl State.ini)
  configure_file("${game_source_dir}/effects/minimap_MinimapTech_P0_${stage}"
                 "${game_generated_effects_dir}/fullmap_FullMapTech_P0_${stage}" COPYONLY)
  list(APPEND game_generated_effect_files "${game_generated_effects_dir}/fullmap_FullMapTech_P0_${stage}")
endforeach()

# The upsample pass blurs the shrunk picture along its rows and down its
# columns, into a buffer as wide as the picture and as tall as the shrunk
# one: the pre-HUD pass reads the glow there with one tap, where three taps
# down the column over the whole window cost far more than nine over a
# quarter of its rows.
foreach(bloom_row IN ITEMS
        "Downsample|PreHUDBuffer|1|The pre-HUD picture shrunk into the sixteenth-size buffer.|three rows of three"
        "Upsample|DownsampleBuffer|1|The shrunk picture blurred, full width.|three rows of three")
  string(REPLACE "|" ";" bloom_values "${bloom_row}")
  list(GET bloom_values 0 bloom_pass)
  list(GET bloom_values 1 BLOOM_SOURCE)
  list(GET bloom_values 2 BLOOM_ROW_REACH)
  list(GET bloom_values 3 BLOOM_NOTE)
  list(GET bloom_values 4 BLOOM_ROWS_NOTE)
  set(BLOOM_TECHNIQUE "PostProcess${bloom_pass}")
  set(bloom_base "${game_generated_effects_dir}/post_Low_PostProcess${bloom_pass}_P0")
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/templates/Bloom_PS.glsl.in" "${bloom_base}_PS.glsl" @ONLY)
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/templates/Bloom_State.ini.in" "${bloom_base}_State.ini" @ONLY)
  list(APPEND game_generated_effect_files "${bloom_base}_PS.glsl" "${bloom_base}_State.ini")
endforeach()

foreach(FXAA_LEVEL IN LISTS game_prehud_levels)
  set(engine_shader "${engine_source_dir}/effects/__YOTL_FXAA_${FXAA_LEVEL}_PreHUDPassTechnique_P0_PS.glsl")
  if(NOT EXISTS "${engine_shader}")
    set(engine_shader "${engine_generated_effects_dir}/__YOTL_FXAA_${FXAA_LEVEL}_PreHUDPassTechnique_P0_PS.glsl")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${engine_shader}")
  file(READ "${engine_shader}" engine_text)
  string(FIND "${engine_text}" "void main()" main_at)
  if(main_at EQUAL -1)
    message(FATAL_ERROR "${engine_shader} has no main to put the game's in place of")
  endif()
  string(SUBSTRING "${engine_text}" 0 ${main_at} PREHUD_ANTIALIAS)
  if(NOT PREHUD_ANTIALIAS MATCHES "vec3 Antialias\\(")
    # The level without anti-aliasing has no edge search: the plain look-up.
    string(APPEND PREHUD_ANTIALIAS "vec3 Antialias(vec2 position)\n{\n    return Fetch(position);\n}\n")
  endif()
  # Without the edge search every look-up of the picture lands on a texel's
  # centre, where a point sample reads the same as a bilinear one for less.
  if(FXAA_LEVEL STREQUAL "None")
    set(PREHUD_PICTURE_FILTER Point)
    set(PREHUD_PICTURE_NOTE "Each look-up lands on a texel's centre: a point sample reads what a bilinear one would.")
  else()
    set(PREHUD_PICTURE_FILTER Linear)
    set(PREHUD_PICTURE_NOTE "Taps between texels rely on bilinear filtering, on level 0 only.")
  endif()
  set(prehud_base "${game_generated_effects_dir}/Quorvane_FXAA_${FXAA_LEVEL}")
  # Two techniques: the glow raised by any power, and squared by a product for
  # the default power (the software renderer works out both sides of a
  # branch, so the general power would cost every pixel even where the square
  # is taken).
  foreach(prehud_variant IN ITEMS "PreHUDPassTechnique|" "PreHUDSquareTechnique|#define GLOW_SQUARED")
    string(REPLACE "|" ";" prehud_values "${prehud_variant}")
    list(GET prehud_values 0 PREHUD_TECHNIQUE)
    list(GET prehud_values 1 PREHUD_VARIANT)
    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/templates/QuorvanePreHUD_PS.glsl.in"
                   "${prehud_base}_${PREHUD_TECHNIQUE}_P0_PS.glsl" @ONLY)
    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/templates/QuorvanePreHUD_State.ini.in"
                   "${prehud_base}_${PREHUD_TECHNIQUE}_P0_State.ini" @ONLY)
    list(APPEND game_generated_effect_files "${prehud_base}_${PREHUD_TECHNIQUE}_P0_PS.glsl"
         "${prehud_base}_${PREHUD_TECHNIQUE}_P0_State.ini")
  endforeach()
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/templates/QuorvanePreHUD_GLSL.xml.in" "${prehud_base}_GLSL.xml" @ONLY)
  list(APPEND game_generated_effect_files "${prehud_base}_GLSL.xml")
endforeach()

# The shaders of the frame's own effects share the anaglyph's two pieces: the
# per-eye shift of the vertex side and the eye's colour filter of the pixel
# side. Each such shader is a template in content/templates/effects/ named as
# its pack file plus ".in", with @ANAGLYPH_SHIFT@ or @ANAGLYPH_FILTER@ where
# the piece goes.
foreach(piece IN ITEMS AnaglyphShift AnaglyphFilter)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/templates/${piece}.glsl.in")
endforeach()
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/templates/AnaglyphShift.glsl.in" ANAGLYPH_SHIFT)
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/templates/AnaglyphFilter.glsl.in" ANAGLYPH_FILTER)
file(GLOB game_effect_templates CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/templates/effects/*.in")
foreach(effect_template IN LISTS game_effect_templates)
  get_filename_component(effect_file "${effect_template}" NAME)
  string(REGEX REPLACE "\\.in$" "" effect_file "${effect_file}")
  configure_file("${effect_template}" "${game_generated_effects_dir}/${effect_file}" @ONLY)
  list(APPEND game_generated_effect_files "${game_generated_effects_dir}/${effect_file}")
endforeach()
# Shaders that another effect's serve as they are: the townsfolk's quads are
# placed like every sprite, the HUD glyphs like the HUD text.
foreach(shared_row IN ITEMS "sprites_SpriteTech_P0_VS|npc_NPCTech_P0_VS" "anag_font_HUD_P0_VS|anag_glyph_HUD_P0_VS")
  string(REPLACE "|" ";" shared_values "${shared_row}")
  list(GET shared_values 0 shared_source)
  list(GET shared_values 1 shared_copy)
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/templates/effects/${shared_source}.glsl.in"
                 "${game_generated_effects_dir}/${shared_copy}.glsl" @ONLY)
  list(APPEND game_generated_effect_files "${game_generated_effects_dir}/${shared_copy}.glsl")
endforeach()

# A file an earlier configuration generated and this one does not (an effect
# that has its own source now) would be packed beside its source.
file(GLOB game_stale_effects "${game_generated_effects_dir}/*")
if(game_stale_effects)
  list(REMOVE_ITEM game_stale_effects ${game_generated_effect_files})
endif()
if(game_stale_effects)
  file(REMOVE ${game_stale_effects})
endif()

file(GLOB_RECURSE game_packed_sources LIST_DIRECTORIES false CONFIGURE_DEPENDS "${game_source_dir}/*")
list(SORT game_packed_sources)
string(REPLACE ";" "\n" game_source_list "${game_packed_sources}")
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/game_sources.txt" CONTENT "${game_source_list}\n")
string(REPLACE ";" "|" game_skip_folders "${game_source_folders}")

add_custom_command(
  OUTPUT "${game_pack}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${game_definitions_dir}"
  COMMAND "${CMAKE_COMMAND}"
          "-DSOURCE_DIR=${game_source_dir}"
          "-DGENERATED_DIR=${game_generated_dir}"
          "-DEXTRA_GENERATED_DIRS=${game_definitions_dir}|${game_generated_effects_dir}|${game_locations_dir}"
          "-DSKIP_FOLDERS=${game_skip_folders}"
          "-DSTAGE_DIR=${game_stage_dir}"
          "-DPACK=${game_pack}"
          "-DPACKTOOL=$<TARGET_FILE:packtool>"
          "-DLABEL=Game content"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/PackContent.cmake"
  DEPENDS ${game_packed_sources} ${game_generated_files} ${game_generated_effect_files} ${game_definition_outputs}
          ${game_link_checks} "${game_layouts_checked}" "${game_manifest}" packtool
          "${CMAKE_CURRENT_BINARY_DIR}/game_sources.txt" "${CMAKE_CURRENT_SOURCE_DIR}/PackContent.cmake"
  COMMENT "Packing Quorvane.ypk"
  VERBATIM)

add_custom_command(
  OUTPUT "${game_version_pack}"
  COMMAND "${CMAKE_COMMAND}"
          "-DSOURCE_DIR=${game_source_dir}/version"
          "-DSTAGE_DIR=${game_version_stage_dir}"
          "-DPACK=${game_version_pack}"
          "-DPACKTOOL=$<TARGET_FILE:packtool>"
          "-DLABEL=Game version"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/PackContent.cmake"
  DEPENDS "${game_source_dir}/version/Version.ini" packtool "${CMAKE_CURRENT_SOURCE_DIR}/PackContent.cmake"
  COMMENT "Packing QuorvaneVersion.ypk"
  VERBATIM)

add_custom_target(game_pack ALL DEPENDS "${game_pack}" "${game_version_pack}")
if(TARGET game_definitions)
  add_dependencies(game_pack game_definitions game_campaigns)
endif()

# The content tests load every file of the built pack.
if(TARGET gamecontent_tests)
  add_dependencies(gamecontent_tests game_pack engine_pack)
endif()

# The render pipeline's tests and benchmark, the pages' and the randomizer's
# tests and the demo campaign's tests start the game on both packs.
foreach(pack_user IN ITEMS game_render_tests game_menus_tests game_modes_tests game_world_tests crtbench)
  if(TARGET ${pack_user})
    add_dependencies(${pack_user} game_pack engine_pack)
  endif()
endforeach()
