# Sending, the response card, header suggestions and the dialogs.
larkspan_test(ui_suggestions_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/suggestions_tests.cpp
  LIBS larkspan_ui GTest::gtest_main)
