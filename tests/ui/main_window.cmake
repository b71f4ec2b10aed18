# Start-up, the main window with its menus, the request tabs, the request page and its rows,
# capture and load; and the built program run as a whole.
find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
if(TARGET larkspan_qt_test_main)
  set(main_window_test_main larkspan_qt_test_main)
else()
  set(main_window_test_main GTest::gtest_main)
endif()

larkspan_test(ui_main_window_tests QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/main_window_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tabs_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/request_page_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_io_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/closed_tabs_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_place_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/looks_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tab_rename_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets ${main_window_test_main})

# Starts the built executable: no QT flag, each case chooses its own display environment.
larkspan_test(ui_main_window_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_process_tests.cpp
  LIBS GTest::gtest_main)
target_compile_definitions(ui_main_window_process_tests PRIVATE LARKSPAN_EXECUTABLE="$<TARGET_FILE:larkspan>")
add_dependencies(ui_main_window_process_tests larkspan)

# The main window on a small screen: the offscreen platform with a screen of the test's own.
larkspan_test(ui_small_screen_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/small_screen_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets ${main_window_test_main})
set_tests_properties(ui_small_screen_tests PROPERTIES ENVIRONMENT
  "LARKSPAN_TEST=1;QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/small_screen.json")

# The program's texts in the user's language: one program, run under the pseudo-language and German.
larkspan_test(ui_translation_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/translation_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets ${main_window_test_main})
add_dependencies(ui_translation_tests larkspan_translations)
set_tests_properties(ui_translation_tests PROPERTIES ENVIRONMENT "LARKSPAN_TEST=1;QT_QPA_PLATFORM=offscreen;LANGUAGE=en_XA")
add_test(NAME ui_translation_de_tests COMMAND ui_translation_tests)
set_tests_properties(ui_translation_de_tests PROPERTIES ENVIRONMENT "LARKSPAN_TEST=1;QT_QPA_PLATFORM=offscreen;LANGUAGE=de" TIMEOUT 600)

# When libcurl is loaded ahead of a send: each case in a process of its own.
larkspan_test(ui_curl_warm_up_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/curl_warm_up_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets ${main_window_test_main})
