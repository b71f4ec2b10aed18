# The WinUI stand-in on Qt Widgets: the only code that includes Qt.
target_sources(larkspan_platform PRIVATE
  qt/application.cpp
  qt/appearance.cpp
  qt/command_line.cpp
  qt/elements.cpp
  qt/layout.cpp
  qt/reader.cpp
  qt/realize.cpp
  qt/tabview.cpp
  qt/text_view.cpp
  qt/theme.cpp
  qt/windows.cpp
  qt/xml.cpp
)
# The portal client (qt/appearance.cpp) needs moc for its one D-Bus slot.
set_target_properties(larkspan_platform PROPERTIES AUTOMOC ON)
target_link_libraries(larkspan_platform PRIVATE Qt6::DBus)
