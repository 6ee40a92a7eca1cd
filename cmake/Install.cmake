# Installing as a desktop program (programs in bin, their helpers in lib/morvask, shipped files in
# share/morvask, menu entry, icon, AppStream data, the user service) and the Debian package built from the same
# rules (scripts/package).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/ProgramIcon.cmake)

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)

# The command path holds the programs people type; the updater (which an installed copy never runs: it cannot
# write its own folder) and the simulator of eBay are helpers with generic names, kept out of it.
foreach(_program Morvask morvask-cli)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(_program Updater ebay-sim)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION lib/morvask)
  endif()
endforeach()
# "morvask", the command Linux users type, beside the program's own name.
if(TARGET Morvask)
  file(CREATE_LINK Morvask ${CMAKE_BINARY_DIR}/morvask SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/morvask DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Shipped files, looked up by ShippedFile() when the program folder has no copy of its own.
install(FILES ${PROJECT_SOURCE_DIR}/resources/sounds/alert.wav ${PROJECT_SOURCE_DIR}/resources/sounds/woohoo.wav
        DESTINATION ${CMAKE_INSTALL_DATADIR}/morvask)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/help)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morvask/help)
endif()

install(FILES ${_desktop}/${MORVASK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${_desktop}/${MORVASK_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${MORVASK_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${MORVASK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# systemd looks a bare command up only in its own fixed folders, so the unit names the program by its
# installed path, known only when installing (a scratch prefix, the package's /usr).
install(CODE "
  set(MORVASK_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${_desktop}/morvask-watch@.service.in\" \"${CMAKE_BINARY_DIR}/morvask-watch@.service\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/morvask-watch@.service DESTINATION lib/systemd/user)

# The icon: the drawing itself, and the sizes menus and panels ask for, rendered from it at build time.
install(FILES ${MORVASK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(_sizes 16 24 32 48 64 128 256)
morvask_icon_pngs(_pngs ${CMAKE_BINARY_DIR}/icons ${_sizes})
if(_pngs)
  foreach(_size ${_sizes})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${_size}x${_size}/${MORVASK_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
  add_custom_target(morvask_icons ALL DEPENDS ${_pngs})
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): the icon is installed as SVG only")
endif()

# The Debian package. Its dependencies are found from the shared libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvask)
set(CPACK_PACKAGE_VENDOR Hollin)
set(CPACK_PACKAGE_CONTACT "Hollin <support@morvask.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Track eBay listings and place bids just before they end")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules then see /usr as their prefix, not the staging folder (the user service names it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
# gzip keeps the package build quick; the package is small once stripped.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
