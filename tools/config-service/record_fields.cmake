# Turns the record's field list (JSON) into the service's table of rules and its named keys:
#   cmake -DFIELDS=record-fields.json -DTABLE=record_fields_table.inc -DKEYS=record_keys.h -P record_fields.cmake
# A key listed twice, a kind not in the list's `kinds`, a malformed key, minimum or maximum stops
# the build with the culprit named.
cmake_policy(VERSION 3.25)
file(READ ${FIELDS} json)
string(JSON kind_count ERROR_VARIABLE no_kinds LENGTH "${json}" kinds)
if(no_kinds OR kind_count EQUAL 0)
  message(FATAL_ERROR "${FIELDS}: no `kinds` object")
endif()
# Kind::kText for "text": the kinds' enumeration, in the list's order.
set(kinds "")
set(kind_enums "")
math(EXPR last_kind "${kind_count} - 1")
foreach(i RANGE ${last_kind})
  string(JSON kind MEMBER "${json}" kinds ${i})
  if(NOT kind MATCHES "^[a-z]+$")
    message(FATAL_ERROR "${FIELDS}: kind '${kind}' is not a plain lower-case word")
  endif()
  string(SUBSTRING ${kind} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${kind} 1 -1 rest)
  list(APPEND kinds ${kind})
  list(APPEND kind_enums k${first}${rest})
endforeach()
list(JOIN kind_enums ", " kind_enum_list)

string(JSON count LENGTH "${json}" fields)
set(rows "")
set(keys "")
set(key_constants "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON key GET "${json}" fields ${i} key)
  string(JSON kind GET "${json}" fields ${i} kind)
  if(NOT key MATCHES "^[A-Za-z][A-Za-z0-9]*$")
    message(FATAL_ERROR "${FIELDS}: field ${i}: '${key}' is not a plain key")
  endif()
  if(key IN_LIST keys)
    message(FATAL_ERROR "${FIELDS}: ${key} is listed twice")
  endif()
  list(APPEND keys ${key})
  list(FIND kinds "${kind}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FIELDS}: ${key}: unknown kind '${kind}' (one of ${kinds})")
  endif()
  list(GET kind_enums ${at} enum)
  string(JSON minimum ERROR_VARIABLE no_minimum GET "${json}" fields ${i} minimum)
  if(kind STREQUAL "delay")
    if(no_minimum OR NOT minimum MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${FIELDS}: ${key}: a delay needs a whole minimum")
    endif()
  elseif(NOT no_minimum)
    message(FATAL_ERROR "${FIELDS}: ${key}: only delays have a minimum")
  else()
    set(minimum 0)
  endif()
  # A delay's largest value and a list's largest length; the page reads numbers as doubles, so
  # nothing above 2^53 - 1 (9007199254740991) could come back from it unchanged.
  string(JSON maximum ERROR_VARIABLE no_maximum GET "${json}" fields ${i} maximum)
  if(kind STREQUAL "delay" OR kind STREQUAL "names")
    # Compared as text: CMake compares numbers as doubles, which cannot tell 2^53 from 2^53 - 1.
    string(LENGTH "${maximum}" digits)
    if(no_maximum OR NOT maximum MATCHES "^[1-9][0-9]*$" OR digits GREATER 16
       OR (digits EQUAL 16 AND maximum STRGREATER "9007199254740991") OR maximum LESS minimum)
      message(FATAL_ERROR "${FIELDS}: ${key}: a ${kind} field needs a whole maximum, from its minimum to 9007199254740991")
    endif()
  elseif(NOT no_maximum)
    message(FATAL_ERROR "${FIELDS}: ${key}: only delays and lists of names have a maximum")
  else()
    set(maximum 0)
  endif()
  string(APPEND rows "    {\"${key}\", Kind::${enum}, ${minimum}, ${maximum}},\n")
  string(APPEND key_constants "inline constexpr char ${key}[] = \"${key}\";\n")
endforeach()

function(write_if_changed file text)
  file(WRITE ${file}.new "${text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()
set(generated "// Generated from record/record-fields.json by record_fields.cmake: edit that file.\n")
write_if_changed(${TABLE} "${generated}
enum class Kind { ${kind_enum_list} };

struct KeyRule {
  const char* key;
  Kind kind;
  std::int64_t minimum;  // delays only
  std::int64_t maximum;  // delays: the largest value; lists of names: the most names
};

constexpr KeyRule kRules[] = {\n${rows}};\n")
write_if_changed(${KEYS} "${generated}// The record's keys by name, for the code that gives one a meaning of its own.
#pragma once

namespace kiosk::config_service::record_key {

${key_constants}
}  // namespace kiosk::config_service::record_key\n")
