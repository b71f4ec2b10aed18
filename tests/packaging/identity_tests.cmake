# The application id derived from web site addresses, as resources/identity.cmake derives it.
#   cmake -DSOURCE_DIR=<source folder> -P identity_tests.cmake
set(cases
  "https://larkspan.corvella.example|example.corvella.larkspan|packages@corvella.example"
  "https://larkspan.corvella.example/|example.corvella.larkspan|packages@corvella.example"
  "https://www.My-Site.org:8443/path?x#y|org.my_site.larkspan|packages@my-site.org"
  "http://user@tools.example.com/larkspan|com.example.tools.larkspan|packages@tools.example.com"
  "https://larkspan.app|app.larkspan|packages@larkspan.app"
  "https://3d.example.net|net.example._3d.larkspan|packages@3d.example.net")
set(PROJECT_NAME Larkspan)
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 WEBSITE_ADDRESS)
  list(GET parts 1 expected_id)
  list(GET parts 2 expected_contact)
  unset(LARKSPAN_CONTACT)
  unset(LARKSPAN_CONTACT CACHE)
  include(${SOURCE_DIR}/resources/identity.cmake)
  if(NOT LARKSPAN_APP_ID STREQUAL expected_id OR NOT LARKSPAN_CONTACT STREQUAL expected_contact)
    message("FAIL: ${WEBSITE_ADDRESS} gave ${LARKSPAN_APP_ID} and ${LARKSPAN_CONTACT}, not ${expected_id} and ${expected_contact}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
# Addresses without a domain name stop the configuration.
foreach(address "http://localhost" "https://127.0.0.1:8080/" "not an address")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/identity_case.cmake
       "set(PROJECT_NAME Larkspan)\nset(WEBSITE_ADDRESS \"${address}\")\ninclude(${SOURCE_DIR}/resources/identity.cmake)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_BINARY_DIR}/identity_case.cmake
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(result EQUAL 0 OR NOT error MATCHES "has no domain name")
    message("FAIL: ${address} was accepted: ${error}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/identity_case.cmake)

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of the ids were wrong")
endif()
