# The field list's faults stop the service's build with the culprit named: record_fields.cmake
# run on planted copies of record/record-fields.json.  cmake -DFIELDS=... -DWORK=dir -P this file
cmake_policy(VERSION 3.25)
file(READ ${FIELDS} json)
get_filename_component(script ${CMAKE_CURRENT_LIST_DIR}/record_fields.cmake ABSOLUTE)
file(MAKE_DIRECTORY ${WORK})

# name | the member to set (a JSON path, commas between) | its planted value | the message expected
set(cases
  "a key listed twice|fields,1,key|\"idRestaurant\"|idRestaurant is listed twice"
  "an unknown kind|fields,3,kind|\"code\"|siret: unknown kind 'code'"
  "a kind not a word|kinds,Names|\"x\"|kind 'Names' is not a plain"
  "a delay without minimum|fields,17|{\"key\": \"delai\", \"kind\": \"delay\", \"maximum\": 3600}|delai: a delay needs a whole minimum"
  "a delay without maximum|fields,17|{\"key\": \"delai\", \"kind\": \"delay\", \"minimum\": 60}|delai: a delay field needs a whole maximum"
  "a maximum past exact numbers|fields,18,maximum|9007199254740992|delaiPopUp: a delay field needs a whole maximum"
  "a maximum below the minimum|fields,18,maximum|10|delaiPopUp: a delay field needs a whole maximum"
  "a list without maximum|fields,6|{\"key\": \"imagesCarrousel\", \"kind\": \"names\"}|imagesCarrousel: a names field needs a whole maximum"
  "a maximum on a text|fields,0,maximum|10|idRestaurant: only delays and lists of names have a maximum"
  "a key not plain|fields,0,key|\"id restaurant\"|'id restaurant' is not a plain key")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 where)
  list(GET parts 2 value)
  list(GET parts 3 expected)
  string(REPLACE "," ";" path "${where}")
  set(planted "${json}")
  string(JSON planted SET "${planted}" ${path} "${value}")
  file(WRITE ${WORK}/planted.json "${planted}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFIELDS=${WORK}/planted.json -DTABLE=${WORK}/table.inc -DKEYS=${WORK}/keys.h
                          -P ${script}
                  RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "${name}: passed the build")
  endif()
  # CMake wraps its messages at a width, so where a line breaks depends on the paths in them.
  string(REGEX REPLACE "[ \t\r\n]+" " " said_flat "${said}")
  string(FIND "${said_flat}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the build said\n${said}\nwithout naming it as \"${expected}\"")
  endif()
  message(STATUS "${name}: stops the build (${expected})")
endforeach()

# The list as it stands passes, and names the keys the service's code uses.
execute_process(COMMAND ${CMAKE_COMMAND} -DFIELDS=${FIELDS} -DTABLE=${WORK}/table.inc -DKEYS=${WORK}/keys.h -P ${script}
                RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the list as it stands: ${said}")
endif()
file(READ ${WORK}/keys.h keys)
foreach(key firstConnection traduction)
  if(NOT keys MATCHES "char ${key}\\[\\] = \"${key}\";")
    message(FATAL_ERROR "keys.h lacks ${key}")
  endif()
endforeach()
