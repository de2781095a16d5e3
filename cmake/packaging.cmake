# What `cmake --install` puts beside the program on Linux, and the Debian
# package that CPack makes of it (cpack -G DEB in the build folder).

set(VANTOREL_APP_ID com.tolvane.Vantorel)
set(VANTOREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vantorel)

install(FILES ${PROJECT_SOURCE_DIR}/resources/${VANTOREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${VANTOREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vantorel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}/vantorel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants the manual and the changelog compressed, and reproducibly so
# (-n: no name or time stamp in the archive).
find_program(VANTOREL_GZIP gzip REQUIRED)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(compressed)
foreach(pair "docs/man/vantorel.1;vantorel.1.gz" "packaging/changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(
    OUTPUT ${packaging_out}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
    COMMAND ${VANTOREL_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${packaging_out}/${target}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed ${packaging_out}/${target})
endforeach()
add_custom_target(vantorel_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${packaging_out}/vantorel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${VANTOREL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "The Vantorel developers")
set(CPACK_PACKAGE_CONTACT "The Vantorel developers <vantorel@tolvane.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "processor load gauge for the system tray")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vantorel)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Whatever the builder's umask: Debian wants 0755 folders.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vantorel_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt plugins are loaded at run time, so dpkg-shlibdeps cannot see them:
# the X11 platform plugin (xcb, in qt6-qpa-plugins) and the Wayland one
# (qt6-wayland), which GNOME and KDE Plasma sessions use by default. Qt's SVG
# library, found by it, brings the SVG icon plugin too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
# The tray the desktop lacks. apt installs the first alternative of a group
# that nothing installed satisfies, and a package the group before marked
# counts as installed. So on a bare window manager the first group brings
# trayer, which then satisfies the second; on GNOME gnome-shell satisfies
# the first and the second brings the AppIndicator extension, without which
# GNOME shows no tray; a desktop or window manager with a tray of its own
# satisfies both. Swapped, a bare window manager would get GNOME Shell.
set(VANTOREL_TRAY_DESKTOPS
    "plasma-workspace | xfce4-panel | lxqt-panel | mate-panel | cinnamon | budgie-core | lxpanel | sway | waybar | i3-wm | icewm | fluxbox | awesome")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "trayer | gnome-shell | ${VANTOREL_TRAY_DESKTOPS}, gnome-shell-extension-appindicator | trayer | ${VANTOREL_TRAY_DESKTOPS}")
# The long description, one paragraph per line as dpkg wants it.
set(CPACK_PACKAGE_DESCRIPTION
    "Vantorel puts a small gauge in the notification area that shows how busy
the busiest processor is, ten times a second: green, then yellow, then red
as the load climbs, with a short falling peak so that brief spikes stay
visible. It can sound an alert when a processor stays flat out for a minute,
keep an event log and start at login.

It shows its icon through a StatusNotifierItem host (KDE Plasma, Xfce,
LXQt, GNOME with the AppIndicator extension) or an XEmbed tray such as
trayer.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
