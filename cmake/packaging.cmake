# A Debian package of the installed tree: `cpack -G DEB` in the build folder
# (scripts/package.sh). The libraries it needs are found by dpkg-shlibdeps.

set(CPACK_PACKAGE_NAME tafelton)
set(CPACK_PACKAGE_VENDOR "Dravonel Software")
set(CPACK_PACKAGE_CONTACT "Dravonel Software <support@dravonel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cart wall for radio studios")
set(CPACK_PACKAGE_DESCRIPTION
    "One window with thirty large buttons, each holding an audio file that fires with one click or one key press, the way radio studios fire jingles, music beds and sound effects.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A pre-release sorts before the release of the same number (2.2~beta < 2.2).
if(TAFELTON_RELEASE_STAGE)
  string(TOLOWER "${TAFELTON_RELEASE_STAGE}" stage)
  set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}~${stage}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit loads SVG support as a plugin, so no linked library names it;
# without it the tool bar has no pictures.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# What makes the file type, the menu entry and the icon known to the desktop;
# the toolkit's own translations, so standard buttons and file dialogs speak
# the chosen language; the metric-compatible font the buttons are laid out
# for; and the opener the manual is shown with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "shared-mime-info, desktop-file-utils, hicolor-icon-theme, qt6-translations-l10n, fonts-liberation2, xdg-utils")

include(CPack)
