# Sending, the response card, header suggestions and the dialogs.
find_package(Qt6 REQUIRED COMPONENTS Gui Test Widgets)
pkg_check_modules(SEND_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
larkspan_test(ui_suggestions_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/suggestions_tests.cpp
  LIBS larkspan_ui GTest::gtest_main)

if(TARGET larkspan_qt_test_main)
  set(send_test_main larkspan_qt_test_main)
else()
  set(send_test_main GTest::gtest_main)
endif()

larkspan_test(ui_send_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/send_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/response_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/response_card_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keyboard_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/cancel_tests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/accessibility_tests.cpp
  # The toolkit's own platform hook turns its accessibility on where no screen reader can attach.
  LIBS larkspan_ui Qt6::Test Qt6::Widgets Qt6::GuiPrivate PkgConfig::SEND_HTTPLIB ${send_test_main})

larkspan_test(ui_dialogs_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets ${send_test_main})

larkspan_test(ui_environment_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/environments_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets PkgConfig::SEND_HTTPLIB ${send_test_main})

larkspan_test(ui_curl_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/curl_io_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets PkgConfig::SEND_HTTPLIB ${send_test_main})

larkspan_test(ui_request_settings_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/request_settings_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets PkgConfig::SEND_HTTPLIB ${send_test_main})

larkspan_test(ui_cookie_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cookie_view_tests.cpp ${CMAKE_CURRENT_LIST_DIR}/cookies_dialog_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets PkgConfig::SEND_HTTPLIB ${send_test_main})

larkspan_test(ui_settings_dialog_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_dialog_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets ${send_test_main})

larkspan_test(ui_trust_certificate_tests QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trust_certificate_tests.cpp
  LIBS larkspan_ui Qt6::Test Qt6::Widgets PkgConfig::SEND_HTTPLIB ${send_test_main})
