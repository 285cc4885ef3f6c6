# The Debian package, built by CPack from what `cmake --install` installs (`make package`):
# build/package/tidewell_<version>_amd64.deb. Its version is the project version; its
# dependencies are worked out by dpkg-shlibdeps from the libraries the program links.

set(TIDEWELL_PACKAGE_MAINTAINER "Tidewell developers <tidewell@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidewell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tidewell developers")
set(CPACK_PACKAGE_CONTACT ${TIDEWELL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep a published web page up to date by FTP, FTPS or SFTP")
set(CPACK_PACKAGE_DESCRIPTION
    "Tidewell reads a source HTML file, rewrites it with a regular-expression\n"
    "replacement, writes the result into a target folder and uploads it by FTP,\n"
    "FTPS or SFTP, daily at a chosen time, every hour or at once. It runs in a\n"
    "window, in the system tray, or without a window from a systemd timer.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})

# The package installs under /usr whatever prefix the build was configured with; the unit
# templates are filled in with the prefix at install time (cmake/Install.cmake), so CPack must
# install with that prefix itself and stage the files through DESTDIR.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TIDEWELL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's captions and the About box are Chinese: without a CJK font they show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
# "Open run log" hands the log to the desktop's text program through xdg-open, which every
# desktop brings; on its own it would pull in a terminal and X11 tools.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
