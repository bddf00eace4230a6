# Definitions are written as XML and compiled at build time into the binary
# ".ydd" files the engine reads (tools/defcompile).
#
#   qv_compile_definitions(<target>
#     SOURCE_DIR <folder of *.xml sources, searched with its sub-folders>
#     OUTPUT_DIR <folder for the compiled files>
#     [EXTENSION <ending of the compiled files, ".ydd" by default>])
#
# Each source "<path>/<name>.xml" below SOURCE_DIR becomes
# "<path>/<name><EXTENSION>" below OUTPUT_DIR, rebuilt when the source
# changes; <target> (built by default) stands for all of them, and
# <target>_OUTPUTS names them for the steps that use them (a pack step packs
# OUTPUT_DIR). OUTPUT_DIR belongs to the function: compiled files whose source
# is gone are removed from it. A source the compiler refuses stops the build
# with "<source>:<line>: <what is wrong>". Hidden files are skipped.
function(qv_compile_definitions target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE_DIR;OUTPUT_DIR;EXTENSION" "")
  if(NOT arg_SOURCE_DIR OR NOT arg_OUTPUT_DIR)
    message(FATAL_ERROR "qv_compile_definitions(${target}) needs SOURCE_DIR and OUTPUT_DIR")
  endif()
  if(NOT arg_EXTENSION)
    set(arg_EXTENSION ".ydd")
  endif()

  file(GLOB_RECURSE sources LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE "${arg_SOURCE_DIR}"
       "${arg_SOURCE_DIR}/*.xml")
  list(SORT sources)
  set(outputs)
  foreach(relative IN LISTS sources)
    if(relative MATCHES "(^|/)\\.")
      continue()
    endif()
    string(REGEX REPLACE "\\.xml$" "${arg_EXTENSION}" output_relative "${relative}")
    set(output "${arg_OUTPUT_DIR}/${output_relative}")
    get_filename_component(output_folder "${output}" DIRECTORY)
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_folder}"
      COMMAND defcompile "${arg_SOURCE_DIR}/${relative}" "${output}"
      DEPENDS "${arg_SOURCE_DIR}/${relative}" defcompile
      COMMENT "Compiling definition ${relative}"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()

  # The glob runs again whenever a source comes or goes, and so does this.
  file(GLOB_RECURSE compiled LIST_DIRECTORIES false "${arg_OUTPUT_DIR}/*${arg_EXTENSION}")
  foreach(stale IN LISTS compiled)
    if(NOT stale IN_LIST outputs)
      file(REMOVE "${stale}")
    endif()
  endforeach()

  add_custom_target(${target} ALL DEPENDS ${outputs})
  set(${target}_OUTPUTS ${outputs} PARENT_SCOPE)
endfunction()
