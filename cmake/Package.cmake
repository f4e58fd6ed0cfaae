# The Debian package, built with `cpack` from a tree configured by the `deb` preset
# (prefix /usr, so that GNUInstallDirs picks the multiarch library folder):
# everything the install rules put in place, plus the copyright file and the
# changelog that Debian's policy asks of every package.
set(GRIDTALLY_PACKAGE_MAINTAINER "GridTally developers <gridtally@gridtally.org>"
    CACHE STRING "Maintainer field of the Debian package")

# The changelog's newest entry must be this version: a release changes both.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/deb/changelog GRIDTALLY_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT GRIDTALLY_CHANGELOG_TOP MATCHES "^gridtally \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/deb/changelog does not start with an entry for gridtally ${PROJECT_VERSION}: "
                      "${GRIDTALLY_CHANGELOG_TOP}")
endif()
# A native package: the changelog is changelog.gz, compressed without name or time.
set(GRIDTALLY_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/deb/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/deb)
gridtally_gzip(${CMAKE_CURRENT_LIST_DIR}/deb/changelog ${GRIDTALLY_CHANGELOG_GZ})
set(GRIDTALLY_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/gridtally)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${GRIDTALLY_CHANGELOG_GZ} DESTINATION ${GRIDTALLY_PACKAGE_DOCDIR})

set(CPACK_PACKAGE_NAME gridtally)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${GRIDTALLY_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raster grid-map library and the gridtally value census")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "gridtally loads one ESRI ASCII grid and prints how many cells hold each\n"
       "distinct value, in ascending order of value.\n"
       "\n"
       "The package also holds the C++17 library it is built on (the grid model,\n"
       "the ASCII grid reader and the map tools) with its headers, a CMake package\n"
       "(find_package(GridTally), target GridTally::gridmap) and a pkg-config file.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GRIDTALLY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies come from the shared libraries the binaries need (dpkg-shlibdeps),
# and a program built on the static library links zlib as well: its CMake package
# and pkg-config file find zlib's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "zlib1g-dev")
endif()
# A shared gridmap gets its shlibs entry and ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
