# Desktop integration: where `cmake --install` puts the launcher entry, the AppStream metadata and
# the application icon, so that desktops find them. Included from the top-level list.
include(GNUInstallDirs)

set(LARKSPAN_RESOURCES ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${LARKSPAN_RESOURCES}/larkspan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LARKSPAN_RESOURCES}/larkspan.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME example.corvella.Larkspan.metainfo.xml)

# The icon in each of its sizes, into the hicolor theme; whichever of the two usual layouts the
# icon folder uses.
foreach(size 16 20 24 32 40 48 64 96 128 256)
  foreach(candidate
          ${LARKSPAN_RESOURCES}/icons/larkspan-${size}.png
          ${LARKSPAN_RESOURCES}/icons/${size}x${size}/larkspan.png
          ${LARKSPAN_RESOURCES}/icons/hicolor/${size}x${size}/apps/larkspan.png)
    if(EXISTS ${candidate})
      install(FILES ${candidate}
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME larkspan.png)
      break()
    endif()
  endforeach()
endforeach()
foreach(candidate ${LARKSPAN_RESOURCES}/icons/larkspan.svg ${LARKSPAN_RESOURCES}/icons/scalable/larkspan.svg)
  if(EXISTS ${candidate})
    install(FILES ${candidate} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    break()
  endif()
endforeach()
