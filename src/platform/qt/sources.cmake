# The WinUI stand-in on Qt Widgets: the only code that includes Qt.
target_sources(larkspan_platform PRIVATE
  # The tree, the element list and the generic code over it.
  qt/node.cpp
  qt/elements.cpp
  qt/values.cpp
  qt/reader.cpp
  qt/realize.cpp
  qt/layout.cpp
  qt/keys.cpp
  qt/box_painting.cpp
  qt/theme.cpp
  qt/xml.cpp
  qt/application.cpp
  qt/command_line.cpp
  qt/appearance.cpp
  qt/accelerators.cpp
  qt/file_dialog.cpp
  qt/clipboard.cpp
  qt/translation.cpp
  # One file per family of elements.
  qt/framework.cpp
  qt/panels.cpp
  qt/text_block.cpp
  qt/text_box.cpp
  qt/text_view.cpp
  qt/image.cpp
  qt/text_view_accessible.cpp
  qt/buttons.cpp
  qt/selectors.cpp
  qt/list_view.cpp
  qt/menus.cpp
  qt/tab_view.cpp
  qt/windows.cpp
  qt/dialogs.cpp
)
# The portal client (qt/appearance.cpp) needs moc for its one D-Bus slot.
set_target_properties(larkspan_platform PROPERTIES AUTOMOC ON)
target_link_libraries(larkspan_platform PRIVATE Qt6::DBus)
