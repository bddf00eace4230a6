# Packs a content folder and its generated files into one pack (cmake -P).
#
#   -DSOURCE_DIR=    readable sources, grouped in kind folders
#   -DGENERATED_DIR= (optional) files made by the generators
#   -DGENERATED_EFFECTS_DIR= (optional) effect files written from templates
#   -DEXTRA_GENERATED_DIRS= (optional) more folders of made files, "|" between
#   -DSKIP_FOLDERS=  (optional) kind folders of SOURCE_DIR that hold only
#                    sources a converter reads, "|" between; not packed
#   -DSTAGE_DIR=     scratch folder: the pack's files under their pack names
#   -DPACK=          the pack to write
#   -DPACKTOOL=      the pack tool
#   -DLABEL=         (optional) what the status line calls the content
#
# Pack name of a source: its path below its kind folder (the first folder
# level is dropped); a file directly in SOURCE_DIR keeps its name. Generated
# files keep their names. Hidden files, ".pxa" sources and a generator's
# unfinished ".tmp" files are not packed.

cmake_minimum_required(VERSION 3.25)

foreach(variable SOURCE_DIR STAGE_DIR PACK PACKTOOL)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "PackContent.cmake needs -D${variable}=")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")

set(packed_names)
set(packed_from)

# Copies one file into the stage under its pack name, refusing a name that
# is already taken (the pack's look-ups ignore letter case).
function(stage_file source_path pack_name)
  string(TOLOWER "${pack_name}" key)
  list(FIND packed_names "${key}" taken)
  if(NOT taken EQUAL -1)
    list(GET packed_from ${taken} earlier)
    message(FATAL_ERROR "Two content files would both be packed as \"${pack_name}\":\n"
                        "  ${earlier}\n  ${source_path}")
  endif()
  set(packed_names ${packed_names} "${key}" PARENT_SCOPE)
  set(packed_from ${packed_from} "${source_path}" PARENT_SCOPE)
  get_filename_component(target_folder "${STAGE_DIR}/${pack_name}" DIRECTORY)
  file(MAKE_DIRECTORY "${target_folder}")
  file(COPY_FILE "${source_path}" "${STAGE_DIR}/${pack_name}")
endfunction()

set(skipped_folders)
if(DEFINED SKIP_FOLDERS)
  string(REPLACE "|" ";" skipped_folders "${SKIP_FOLDERS}")
endif()

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT sources)
foreach(relative IN LISTS sources)
  if(relative MATCHES "(^|/)\\." OR relative MATCHES "\\.pxa$")
    continue()
  endif()
  string(REGEX REPLACE "/.*" "" kind_folder "${relative}")
  if(NOT kind_folder STREQUAL relative AND kind_folder IN_LIST skipped_folders)
    continue()
  endif()
  string(FIND "${relative}" "/" slash)
  if(slash EQUAL -1)
    set(pack_name "${relative}")
  else()
    math(EXPR after "${slash} + 1")
    string(SUBSTRING "${relative}" ${after} -1 pack_name)
  endif()
  stage_file("${SOURCE_DIR}/${relative}" "${pack_name}")
endforeach()

set(generated_dirs)
foreach(variable GENERATED_DIR GENERATED_EFFECTS_DIR)
  if(DEFINED ${variable})
    list(APPEND generated_dirs "${${variable}}")
  endif()
endforeach()
if(DEFINED EXTRA_GENERATED_DIRS)
  string(REPLACE "|" ";" extra_dirs "${EXTRA_GENERATED_DIRS}")
  list(APPEND generated_dirs ${extra_dirs})
endif()
foreach(generated_dir IN LISTS generated_dirs)
  file(GLOB generated LIST_DIRECTORIES false RELATIVE "${generated_dir}" "${generated_dir}/*")
  list(SORT generated)
  foreach(name IN LISTS generated)
    if(name MATCHES "^\\." OR name MATCHES "\\.tmp$")
      continue()
    endif()
    stage_file("${generated_dir}/${name}" "${name}")
  endforeach()
endforeach()

get_filename_component(pack_folder "${PACK}" DIRECTORY)
file(MAKE_DIRECTORY "${pack_folder}")
execute_process(COMMAND "${PACKTOOL}" create "${PACK}" -C "${STAGE_DIR}" .
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packtool could not write ${PACK}")
endif()
if(NOT DEFINED LABEL)
  set(LABEL "Engine content")
endif()
list(LENGTH packed_names count)
message(STATUS "${LABEL}: ${count} files in ${PACK}")
