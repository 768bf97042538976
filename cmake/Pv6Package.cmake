# The Debian package: `cpack -G DEB` in the build folder, once pv6 and
# pv6sim are built (scripts/build.sh --target pv6 pv6sim). It installs the
# supervisor and the simulator, the operator manual, a desktop entry, the
# launcher that keeps the data in the user's data folder and a systemd user
# unit that runs the supervisor in the panel's graphical session.
# The package installs into /usr, and the paths written into the unit, the
# launcher and the desktop entry are where the files go: the same prefix.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Where the programs install" FORCE)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(GNUInstallDirs)

# Installing (and so packaging) takes what is built and builds nothing
# more: the benchmarks and the form pictures are not part of the package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(PV6_BINARY ${CMAKE_INSTALL_FULL_BINDIR}/pv6)
set(PV6_SESSION ${CMAKE_INSTALL_FULL_LIBEXECDIR}/pv6/pv6-session)
set(PV6_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(pv6_package_in ${PROJECT_SOURCE_DIR}/package)
set(pv6_package_out ${PROJECT_BINARY_DIR}/package)
configure_file(${pv6_package_in}/pv6.service.in ${pv6_package_out}/pv6.service @ONLY)
configure_file(${pv6_package_in}/pv6-session.in ${pv6_package_out}/pv6-session @ONLY)
configure_file(${pv6_package_in}/pv6.desktop.in ${pv6_package_out}/pv6.desktop @ONLY)

install(TARGETS pv6 pv6sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${pv6_package_out}/pv6-session DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pv6)
install(FILES ${pv6_package_out}/pv6.service DESTINATION lib/systemd/user)
install(FILES ${pv6_package_out}/pv6.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The manual is compiled into pv6; the pages are kept beside it to be read
# without the program.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/aiuto
        FILES_MATCHING PATTERN "*.html" PATTERN "*.css")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME pv6sim.md)

set(CPACK_PACKAGE_NAME pv6)
set(CPACK_PACKAGE_VENDOR "${PV6_PRODUCT_NAME}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${PV6_PRODUCT_NAME} <assistenza@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${PV6_COMMENTS}.\nThe operator's supervisor of a weight-grading machine, talking to its control\nunit over a serial line, with pv6sim, a simulated control unit.")
# The shared libraries the programs link, found by dpkg-shlibdeps; Qt's
# platform plugins are loaded at run time, so they are named here.
# Without them CPack would quietly make a package that depends on nothing.
find_program(PV6_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(PV6_FILE_COMMAND file)
if(NOT PV6_DPKG_SHLIBDEPS OR NOT PV6_FILE_COMMAND)
  message(FATAL_ERROR "The package needs dpkg-shlibdeps and file: apt-get install dpkg-dev file "
                      "(scripts/install-deps.sh)")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_GENERATOR DEB)
include(CPack)
