# `cpack -G DEB` in the build folder: a Debian package whose dependencies dpkg-shlibdeps computes
# from the executable. Included last from the top-level list.
set(CPACK_PACKAGE_NAME ${LARKSPAN_COMMAND})
set(CPACK_PACKAGE_VENDOR "Corvella")
set(CPACK_PACKAGE_CONTACT "Corvella <${LARKSPAN_CONTACT}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose HTTP requests, send them and read the responses")
# Debian wants the long description in lines of under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Larkspan is a native desktop tool for composing HTTP requests, sending
them and reading the responses. Each request lives in a tab: method, URL,
query parameters, headers, cookies, authorization and a body. Every send
is kept in a history, requests can be saved as named favorites, and a
second window searches both.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WEBSITE_ADDRESS})
# Loaded at run time, so dpkg-shlibdeps cannot see them: the display plugins, the SVG icon reader and
# a font to draw with, the secret store's client library, opened on its first use, and libcurl,
# opened on the first send (7.85 brought the protocol option given by name that every send sets).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-wayland, fonts-dejavu-core | fonts-freefont-ttf, libsecret-1-0 (>= 0.19), libcurl4 (>= 7.85.0)")
# Wanted but not needed to run: the desktop's opener for the web site, and Qt's own catalogs for its
# widgets' texts (a text box's menu, the file dialog), which stay English without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
# Only the program and its desktop files: the tests, benchmarks and tools build but do not ship.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
