# Installation: the program folder (executable, packs, help) under lib/, a launcher on the
# PATH, and the desktop integration. `cpack -G DEB` packs the same tree.
include(GNUInstallDirs)

set(VM_PROGRAM_DIR lib/vantrel-marivolant)

install(TARGETS marivo RUNTIME DESTINATION ${VM_PROGRAM_DIR})
install(FILES ${CMAKE_BINARY_DIR}/marivo.gfx ${CMAKE_BINARY_DIR}/marivo.snd
              ${CMAKE_BINARY_DIR}/marivo.html
        DESTINATION ${VM_PROGRAM_DIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/data/vantrel-marivolant
        DESTINATION ${CMAKE_INSTALL_BINDIR})

if(EXISTS ${CMAKE_SOURCE_DIR}/data/vantrel-marivolant.desktop)
  install(FILES ${CMAKE_SOURCE_DIR}/data/vantrel-marivolant.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/vantrel-marivolant.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 64 256)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/icons/vantrel-marivolant-${size}.png)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vantrel-marivolant-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME vantrel-marivolant.png)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel-marivolant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantrel team <team@vantrel-marivolant.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arcade game: hop across a pond of sinking lily pads")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libsdl2-2.0-0 (>= 2.26), libasound2 (>= 1.2)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
