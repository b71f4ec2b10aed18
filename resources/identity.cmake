# The application id: reverse-DNS, derived from the web site's domain (WEBSITE_ADDRESS), with the
# product's name appended unless the domain already starts with it. The desktop file, the
# AppStream id and file names, the icon name, the Wayland app id and the X11 window class all use
# it. Included from the top-level list before the sources.
string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" _host "${WEBSITE_ADDRESS}")
string(REGEX REPLACE "[/?#].*$" "" _host "${_host}")
string(REGEX REPLACE "^.*@" "" _host "${_host}")
string(REGEX REPLACE ":[0-9]*$" "" _host "${_host}")
string(TOLOWER "${_host}" _host)
string(REGEX REPLACE "^www\\." "" _host "${_host}")
string(REGEX REPLACE "\\.$" "" _host "${_host}")
if(NOT _host MATCHES "^[a-z0-9-]+(\\.[a-z0-9-]+)+$" OR _host MATCHES "^[0-9.]+$")
  message(FATAL_ERROR "WEBSITE_ADDRESS (${WEBSITE_ADDRESS}) has no domain name to derive the application id from")
endif()
set(_host_kept "${_host}")
string(REPLACE "." ";" _labels "${_host}")
list(REVERSE _labels)
set(_parts "")
foreach(_label IN LISTS _labels)
  # D-Bus names and AppStream ids allow neither hyphens nor a leading digit in an element.
  string(REPLACE "-" "_" _label "${_label}")
  if(_label MATCHES "^[0-9]")
    set(_label "_${_label}")
  endif()
  list(APPEND _parts "${_label}")
endforeach()
string(TOLOWER "${PROJECT_NAME}" LARKSPAN_COMMAND)
list(GET _parts -1 _last)
if(NOT _last STREQUAL LARKSPAN_COMMAND)
  list(APPEND _parts "${LARKSPAN_COMMAND}")
endif()
list(JOIN _parts "." LARKSPAN_APP_ID)
unset(_host)
unset(_labels)
unset(_parts)
unset(_label)
unset(_last)

# Who answers for the package: the maker's domain, without the product's own label when a domain
# remains.
string(REGEX REPLACE "^${LARKSPAN_COMMAND}\\.([^.]+\\..+)$" "\\1" _maker_domain "${_host_kept}")
set(LARKSPAN_CONTACT "packages@${_maker_domain}" CACHE STRING "The package maintainer's address")
unset(_maker_domain)
unset(_host_kept)
