# The Debian package (cpack -G DEB, see scripts/package): the programs and
# their shipped files in /opt/halvora, the settings, logs and journal in
# /var/opt/halvora (made by postinst, kept by remove, removed by purge).
include(GNUInstallDirs)

set(HALVORA_PREFIX /opt/halvora)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

foreach(_program halvora skorvex halvora-journal)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${HALVORA_PREFIX})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/default/ DESTINATION ${HALVORA_PREFIX}/def)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/sounds/ DESTINATION ${HALVORA_PREFIX}/sounds
        FILES_MATCHING PATTERN "*.wav")
install(PROGRAMS ${_packaging}/halvora-service-failed DESTINATION ${HALVORA_PREFIX})

install(FILES ${_packaging}/halvora.desktop DESTINATION /usr/share/applications)
install(FILES ${_packaging}/halvora.svg DESTINATION /usr/share/icons/hicolor/scalable/apps)
install(FILES ${_packaging}/halvora.service ${_packaging}/halvora-failed.service
        DESTINATION /usr/lib/systemd/user)
install(FILES ${_packaging}/lintian-overrides DESTINATION /usr/share/lintian/overrides RENAME halvora)

# Documentation: copyright, the picture set's licence, the README, the IT
# staff's manual, changelog.
set(_doc /usr/share/doc/halvora)
set(_generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_generated})
string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${_generated}/changelog
  "halvora (${PROJECT_VERSION}) stable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION} of the ward nurse station.\n\n"
  " -- Halvora developers <packaging@halvora.example>  ${_date}\n")
foreach(_pair "${_generated}/changelog|changelog" "${PROJECT_SOURCE_DIR}/README.md|README"
              "${PROJECT_SOURCE_DIR}/docs/administration.md|administration")
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _in)
  list(GET _pair 1 _out)
  add_custom_command(OUTPUT ${_generated}/${_out}.gz
    COMMAND sh -c "gzip -n -9 -c \"$0\" > \"$1\"" ${_in} ${_generated}/${_out}.gz
    DEPENDS ${_in} VERBATIM)
endforeach()
add_custom_target(halvora_package_docs ALL DEPENDS ${_generated}/changelog.gz ${_generated}/README.gz
                  ${_generated}/administration.gz)
install(FILES ${_packaging}/copyright ${PROJECT_SOURCE_DIR}/resources/pictures/LICENSE-mdi
        ${_generated}/changelog.gz ${_generated}/README.gz ${_generated}/administration.gz DESTINATION ${_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvora)
set(CPACK_PACKAGE_VENDOR "Halvora developers")
set(CPACK_PACKAGE_CONTACT "Halvora developers <packaging@halvora.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvora.example/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ward nurse station for medical-device alarms")
set(CPACK_PACKAGE_DESCRIPTION
  "Halvora shows a hospital ward at the nursing desk: the beds, their\n"
  "devices and every alarm the central service forwards, with sounds.\n"
  "It talks STOMP 1.0 to the service's message broker. The package also\n"
  "holds skorvex, the station's process supervisor, halvora-journal and a\n"
  "systemd user unit that keeps the station running in a desktop session.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Qt loads at run time, which dpkg-shlibdeps cannot see: the X11
# platform plugin (libqt6gui6 holds it, qt6-qpa-plugins the rest), the SVG
# picture and icon plugins, the SQLite driver of the journal, the multimedia
# back end with the GStreamer elements that play WAV to PulseAudio/PipeWire,
# and the Japanese font of the Japanese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "adduser, libqt6gui6, qt6-qpa-plugins, libqt6svg6, libqt6sql6-sqlite, libqt6multimedia6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_packaging}/postinst ${_packaging}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PROJECT_CONFIG_FILE ${_packaging}/CPackVersion.cmake)
include(CPack)
