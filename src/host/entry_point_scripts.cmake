# The entry point's scripts (entry_point*.js), embedded into the program as string constants of
# the generated header host/entry_point_scripts.h: kEntryPoint<Name> for entry_point_<name>.js,
# kEntryPointDecoder for entry_point.js. Included by this folder's list; run with -P, it writes
# the header.

if(CMAKE_SCRIPT_MODE_FILE)
  # -DOUTPUT=header -DINPUTS=a.js;b.js
  set(text "// Generated from ${INPUTS} by entry_point_scripts.cmake; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace kiosk::host {\n")
  foreach(input IN LISTS INPUTS)
    get_filename_component(stem ${input} NAME_WE)
    if(stem STREQUAL "entry_point")
      set(name Decoder)
    else()
      string(REGEX REPLACE "^entry_point_" "" name ${stem})
      string(SUBSTRING ${name} 0 1 first)
      string(TOUPPER ${first} first)
      string(SUBSTRING ${name} 1 -1 rest)
      set(name ${first}${rest})
    endif()
    file(READ ${input} script)
    string(FIND "${script}" ")JS\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${input} holds the text )JS\" that ends the embedded literal")
    endif()
    string(STRIP "${script}" script)
    string(APPEND text "\ninline constexpr std::string_view kEntryPoint${name} = R\"JS(${script})JS\";\n")
  endforeach()
  string(APPEND text "\n}  // namespace kiosk::host\n")
  file(WRITE ${OUTPUT}.new "${text}")
  file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.new)
  return()
endif()

set(KIOSK_ENTRY_POINT_SCRIPTS_CMAKE ${CMAKE_CURRENT_LIST_FILE})

# Gives `target` the header, generated from the scripts beside this file.
function(kiosk_entry_point_scripts target)
  get_filename_component(dir ${KIOSK_ENTRY_POINT_SCRIPTS_CMAKE} DIRECTORY)
  file(GLOB scripts CONFIGURE_DEPENDS ${dir}/entry_point*.js)
  list(FILTER scripts EXCLUDE REGEX "\\.test\\.")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/host/entry_point_scripts.h)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} "-DINPUTS=${scripts}" -P ${KIOSK_ENTRY_POINT_SCRIPTS_CMAKE}
    DEPENDS ${scripts} ${KIOSK_ENTRY_POINT_SCRIPTS_CMAKE}
    COMMENT "Embedding the entry point's scripts"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
