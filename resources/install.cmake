# Desktop integration and the Debian package's documents: the launcher entry and the AppStream
# metadata under the application id, the icon rendered into the hicolor sizes, the manual page
# and the copyright file. `cmake --install` and `cpack` put them where desktops look. Included from
# the top-level list after the sources and after resources/identity.cmake.
include(GNUInstallDirs)

set(LARKSPAN_RESOURCES ${CMAKE_CURRENT_LIST_DIR})
set(LARKSPAN_GENERATED ${PROJECT_BINARY_DIR}/resources)

# The address as it appears inside XML text, without a trailing slash.
string(REGEX REPLACE "/+$" "" LARKSPAN_WEBSITE_XML "${WEBSITE_ADDRESS}")
string(REPLACE "&" "&amp;" LARKSPAN_WEBSITE_XML "${LARKSPAN_WEBSITE_XML}")
string(REPLACE "<" "&lt;" LARKSPAN_WEBSITE_XML "${LARKSPAN_WEBSITE_XML}")

configure_file(${LARKSPAN_RESOURCES}/larkspan.desktop.in ${LARKSPAN_GENERATED}/${LARKSPAN_APP_ID}.desktop @ONLY)
configure_file(${LARKSPAN_RESOURCES}/larkspan.metainfo.xml.in
               ${LARKSPAN_GENERATED}/${LARKSPAN_APP_ID}.metainfo.xml @ONLY)
configure_file(${LARKSPAN_RESOURCES}/larkspan.1.in ${LARKSPAN_GENERATED}/larkspan.1 @ONLY)

# The copyright file names the license by the text of LICENSE, in Debian's paragraph form.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
string(REGEX REPLACE "^.*\n(Permission )" "\\1" _license "${_license}")
string(STRIP "${_license}" _license)
string(REPLACE "\n\n" "\n.\n" _license "${_license}")
string(REPLACE "\n" "\n " _license "${_license}")
set(LARKSPAN_LICENSE_DEBIAN " ${_license}")
unset(_license)
configure_file(${LARKSPAN_RESOURCES}/copyright.in ${LARKSPAN_GENERATED}/copyright @ONLY)

# The icon in the hicolor sizes, rendered from the SVG at build time.
set(LARKSPAN_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(larkspan_render_icon ${LARKSPAN_RESOURCES}/render_icon.cpp)
target_link_libraries(larkspan_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(_icon_outputs "")
foreach(size IN LISTS LARKSPAN_ICON_SIZES)
  list(APPEND _icon_outputs ${LARKSPAN_GENERATED}/hicolor/${size}x${size}/apps/${LARKSPAN_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${_icon_outputs}
  COMMAND larkspan_render_icon ${LARKSPAN_RESOURCES}/icons/larkspan.svg ${LARKSPAN_GENERATED}/hicolor
          ${LARKSPAN_APP_ID} ${LARKSPAN_ICON_SIZES}
  DEPENDS larkspan_render_icon ${LARKSPAN_RESOURCES}/icons/larkspan.svg
  COMMENT "Rendering the application icon")

# Debian wants manual pages and changelogs compressed, without a time stamp.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${LARKSPAN_GENERATED}/larkspan.1.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${LARKSPAN_GENERATED}/larkspan.1 > ${LARKSPAN_GENERATED}/larkspan.1.gz
  DEPENDS ${LARKSPAN_GENERATED}/larkspan.1)
# The changelog's date line wants the weekday: Sakamoto's rule on the release date.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _date "${LARKSPAN_RELEASE_DATE}")
if(NOT _date)
  message(FATAL_ERROR "LARKSPAN_RELEASE_DATE (${LARKSPAN_RELEASE_DATE}) is not YYYY-MM-DD")
endif()
math(EXPR _year "${CMAKE_MATCH_1}")
math(EXPR _month "${CMAKE_MATCH_2}")
math(EXPR _day "${CMAKE_MATCH_3}")
set(_day_text "${CMAKE_MATCH_3}")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
math(EXPR _index "${_month} - 1")
list(GET _offsets ${_index} _offset)
list(GET _month_names ${_index} _month_name)
set(_y ${_year})
if(_month LESS 3)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
list(GET _weekdays ${_weekday} _weekday_name)
set(LARKSPAN_RELEASE_DATE_RFC2822 "${_weekday_name}, ${_day_text} ${_month_name} ${_year} 00:00:00 +0000")
configure_file(${LARKSPAN_RESOURCES}/changelog.in ${LARKSPAN_GENERATED}/changelog @ONLY)
add_custom_command(
  OUTPUT ${LARKSPAN_GENERATED}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${LARKSPAN_GENERATED}/changelog > ${LARKSPAN_GENERATED}/changelog.gz
  DEPENDS ${LARKSPAN_GENERATED}/changelog)
add_custom_target(larkspan_resources ALL
  DEPENDS ${_icon_outputs} ${LARKSPAN_GENERATED}/larkspan.1.gz ${LARKSPAN_GENERATED}/changelog.gz)

install(FILES ${LARKSPAN_GENERATED}/${LARKSPAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LARKSPAN_GENERATED}/${LARKSPAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${LARKSPAN_GENERATED}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${LARKSPAN_RESOURCES}/icons/larkspan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LARKSPAN_APP_ID}.svg)
install(FILES ${LARKSPAN_GENERATED}/larkspan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LARKSPAN_GENERATED}/copyright ${LARKSPAN_GENERATED}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${LARKSPAN_COMMAND})
unset(_icon_outputs)
