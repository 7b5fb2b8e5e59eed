# Installing and the .deb. The programs go into lib/calvetta, their program folder, with links in bin for
# those that people start; the files they ship go into share/calvetta, which platform/paths finds from the
# program folder as ../../share/calvetta. Both folders are fixed, not the distribution's library folder,
# because the programs find each other by that relative path.
set(CALVETTA_INSTALL_PROGRAMS lib/calvetta)
set(CALVETTA_INSTALL_FILES share/calvetta)

set(calvetta_commands tavo tavoeditor tavowiz tavosvc quilbo quilboext ferrant)
# The root helper is started by tavo through pkexec, and the example by hand: neither needs a link.
set(calvetta_programs ${calvetta_commands} tavosvcsetup first_mailing)
foreach(program ${calvetta_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CALVETTA_INSTALL_PROGRAMS})
  endif()
endforeach()
foreach(command ${calvetta_commands})
  if(TARGET ${command})
    install(CODE "
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${command}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(REMOVE \"\${link}\")
      file(CREATE_LINK ../${CALVETTA_INSTALL_PROGRAMS}/${command} \"\${link}\" SYMBOLIC)
      message(STATUS \"Linking: \${link}\")")
  endif()
endforeach()

install(FILES ${CALVETTA_BIN_DIR}/english.txt ${CALVETTA_BIN_DIR}/deutsch.txt DESTINATION ${CALVETTA_INSTALL_FILES})
install(DIRECTORY ${CALVETTA_BIN_DIR}/default ${CALVETTA_BIN_DIR}/templates ${CALVETTA_BIN_DIR}/manual
        DESTINATION ${CALVETTA_INSTALL_FILES})

# Who answers for the package, in its control file and changelog.
set(CALVETTA_MAINTAINER "Calvetta developers <calvetta@localhost>"
    CACHE STRING "The Maintainer field of the .deb: a name and an address")

# The desktop entry and the logo's badge as the menu's icon; the copyright file where Debian looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/calvetta-tavo.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/calvetta.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/copyright DESTINATION share/doc/calvetta)
# A native package's changelog, compressed as Debian ships it: without a time stamp.
set(changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
execute_process(COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/package/changelog OUTPUT_FILE ${changelog}
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${changelog} DESTINATION share/doc/calvetta)

# The package's Depends: the libraries the programs link to, as dpkg-shlibdeps finds them, and the runtime
# group of packages.txt for what they load or start (database drivers, icons, pkexec, xdg-open).
file(STRINGS ${PROJECT_SOURCE_DIR}/packages.txt runtime_line REGEX "^runtime:")
string(REGEX REPLACE "^runtime:[ \t]*" "" runtime_packages "${runtime_line}")
string(STRIP "${runtime_packages}" runtime_packages)
string(REGEX REPLACE "[ \t]+" ", " runtime_packages "${runtime_packages}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvetta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CALVETTA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CALVETTA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mailing list manager for one workstation or server")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Calvetta runs e-mail mailing lists: a service works the lists' mailboxes\n"
       "and sends mailings, and desktop programs set up lists, write newsletters\n"
       "and keep the members. The data live in an embedded SQLite database or on\n"
       "a PostgreSQL server.")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${runtime_packages}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
