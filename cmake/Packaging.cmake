# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, following the file system layout of a Linux desktop, and
# the Debian package that CPack makes of it (`cpack -G DEB` in the build folder).

include(GNUInstallDirs)

set(ERRORTERMS_APP_ID com.quorvin.errorterms)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS error-terms vna-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/${ERRORTERMS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${ERRORTERMS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${packaging_dir}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Manual pages and the changelog are installed compressed, as Debian's policy asks; -n keeps
# the time stamp out, so the same sources give the same package.
set(compressed_files)
foreach(source error-terms.1 vna-sim.1 debian/changelog)
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
        COMMAND gzip -9 -n -c ${packaging_dir}/${source} > ${output}
        DEPENDS ${packaging_dir}/${source}
        VERBATIM)
    list(APPEND compressed_files ${output})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed_files})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/error-terms.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/vna-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME quorvin-error-terms)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${packaging_dir}/debian/copyright DESTINATION ${doc_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})

set(CPACK_PACKAGE_VENDOR Quorvin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "read and plot the calibration error terms of a network analyzer")
set(CPACK_PACKAGE_CONTACT "Quorvin Error Terms developers <error-terms@quorvin.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the Debian packages of every library the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The history's default store is an SQLite file: Qt loads its driver as a plug-in, which
# dpkg-shlibdeps does not see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt5sql5-sqlite)
# The window asks for the Roboto font and falls back to another one without it; a lab's
# shared history on a PostgreSQL server needs Qt's PostgreSQL driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-roboto, libqt5sql5-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary above this text, indents its lines and marks its empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvin Error Terms connects over TCP to the SCPI socket server of a vector
network analyzer's control software, shows the instrument's identity and sweep
settings, and reads the error terms of the active calibration: twelve for a
full two-port, four for a one-path two-port, three for a one-port. It plots
each term's magnitude in dB against frequency in interactive charts, saves the
data as CSV and the charts as PDF, and offers a SCPI console with a log.

The simulated analyzer vna-sim comes with it, to try the program without an
instrument.")
include(CPack)
