# What `cmake --install` and the Debian package carry beside the program, its desktop entry and
# its icons.

# Systemd user units: every resources/*.service and resources/*.timer, and every *.service.in or
# *.timer.in, in which @CMAKE_INSTALL_FULL_BINDIR@ becomes the folder the program is installed
# in. That folder is known only when installing (`cmake --install --prefix`, the package's
# /usr), so the templates are filled in then, not when configuring.
file(GLOB TIDEWELL_UNITS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/resources/*.service ${PROJECT_SOURCE_DIR}/resources/*.timer)
file(GLOB TIDEWELL_UNIT_TEMPLATES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/resources/*.service.in ${PROJECT_SOURCE_DIR}/resources/*.timer.in)
set(TIDEWELL_UNIT_DIR lib/systemd/user)
install(FILES ${TIDEWELL_UNITS} DESTINATION ${TIDEWELL_UNIT_DIR})
foreach(template IN LISTS TIDEWELL_UNIT_TEMPLATES)
    get_filename_component(unit ${template} NAME)
    string(REGEX REPLACE "\\.in$" "" unit ${unit})
    install(CODE "
        set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        configure_file(\"${template}\" \"${PROJECT_BINARY_DIR}/units/${unit}\" @ONLY)
        file(INSTALL \"${PROJECT_BINARY_DIR}/units/${unit}\"
            DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TIDEWELL_UNIT_DIR}\"
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    ")
endforeach()

# The manual page, with the project version in its title line, compressed as Debian installs
# manual pages (gzip -n keeps the file's name and time out, so every build gives the same
# bytes); the change log likewise.
find_program(TIDEWELL_GZIP gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/dist/tidewell.1.in ${PROJECT_BINARY_DIR}/dist/tidewell.1
    @ONLY)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/dist/tidewell.1.gz
    COMMAND ${TIDEWELL_GZIP} -9 -n -f -k ${PROJECT_BINARY_DIR}/dist/tidewell.1
    DEPENDS ${PROJECT_BINARY_DIR}/dist/tidewell.1
    VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/dist/changelog ${PROJECT_BINARY_DIR}/dist/changelog COPYONLY)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/dist/changelog.gz
    COMMAND ${TIDEWELL_GZIP} -9 -n -f -k ${PROJECT_BINARY_DIR}/dist/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog
    VERBATIM)
add_custom_target(tidewell_documents ALL
    DEPENDS ${PROJECT_BINARY_DIR}/dist/tidewell.1.gz ${PROJECT_BINARY_DIR}/dist/changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/dist/tidewell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES dist/tidewell.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tidewell)
install(FILES dist/tidewell.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.example.tidewell.metainfo.xml)
install(FILES dist/copyright ${PROJECT_BINARY_DIR}/dist/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tidewell)
