# Installation in the places Debian gives a game: the executable in lib/games/<name>/, the
# architecture-independent packs and help in share/games/<name>/, the launcher in games/,
# the manual in section 6, the desktop integration and the licence under share/.
# `cpack -G DEB` packs the same tree. VM_PROGRAM_DIR and VM_DATA_DIR come from the top level.
include(GNUInstallDirs)

set(VM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vantrel-marivolant)
set(VM_DEB_REVISION 1)
set(VM_DEB_VERSION ${PROJECT_VERSION}-${VM_DEB_REVISION})

install(TARGETS marivo RUNTIME DESTINATION ${VM_PROGRAM_DIR})
install(FILES ${CMAKE_BINARY_DIR}/marivo.gfx ${CMAKE_BINARY_DIR}/marivo.snd
              ${CMAKE_BINARY_DIR}/marivo.html
        DESTINATION ${VM_DATA_DIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/data/vantrel-marivolant DESTINATION games)

install(FILES ${CMAKE_SOURCE_DIR}/data/vantrel-marivolant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/example.vantrel_marivolant.marivolant.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vantrel-marivolant-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vantrel-marivolant.png)
endforeach()

# The manual page and the Debian changelog, compressed as Debian wants them (gzip -9n: no
# name, no time stamp, so the package is reproducible).
find_program(VM_GZIP gzip REQUIRED)
set(VM_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/data/vantrel-marivolant.6 ${CMAKE_BINARY_DIR}/doc/vantrel-marivolant.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
foreach(doc vantrel-marivolant.6 changelog.Debian)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${doc}.gz
                     COMMAND ${VM_GZIP} -9nkf ${CMAKE_BINARY_DIR}/doc/${doc}
                     DEPENDS ${CMAKE_BINARY_DIR}/doc/${doc}
                     COMMENT "Compressing ${doc}")
endforeach()
add_custom_target(docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/vantrel-marivolant.6.gz
                                   ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/vantrel-marivolant.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz ${CMAKE_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${VM_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vantrel-marivolant)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel-marivolant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VM_DEB_REVISION})
set(CPACK_PACKAGE_CONTACT "Vantrel team <team@vantrel-marivolant.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantrel-marivolant.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: hop a frog across a pond of sinking lily pads")
# CPack puts the summary first and indents every further line itself; an empty line becomes
# the paragraph break " .".
set(CPACK_PACKAGE_DESCRIPTION "A small single-player arcade game. A frog hops from lily pad to lily
pad across a pond while the pads shrink, sink and come back up; reach the
golden flag before the pad under you goes under. From the third level on
herons send hazards across the water, and coins, teleports, speed boosts,
extra lives and a few nasty surprises lie on the pads.

The game speaks German, shows a 640 x 480 picture scaled to the screen and
is played with the keyboard or a game controller.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps computes Depends from the executable's libraries; xdg-open shows the help
# and the web address.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Message boxes where SDL's own cannot draw (a desktop without the core X fonts).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity")
# Stripped for the package; the symbols stay in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders of the package owned root:root with mode 755, as dpkg expects them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
