# The Debian package of the QGIS plug-in: `cpack -G DEB` in the build folder
# (tools/package.sh) makes vtsymbolicmapping_<version>_amd64.deb from the
# install component qgis_plugin: the plug-in in QGIS's plug-in folder, its
# private libraries, the sample data, and the Debian documentation files.

set(_doc "${CMAKE_INSTALL_DATADIR}/doc/vtsymbolicmapping")
set(_changelog_gz "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
# A package of no Debian revision is native: its changelog is changelog.gz,
# compressed without a time stamp so that the package builds the same twice.
add_custom_command(OUTPUT "${_changelog_gz}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/packaging"
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${PROJECT_SOURCE_DIR}/packaging/changelog" "${_changelog_gz}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog"
    VERBATIM)
add_custom_target(vtsymbolicmapping_changelog ALL DEPENDS "${_changelog_gz}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${_changelog_gz}"
    DESTINATION "${_doc}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT qgis_plugin)

# A C++ plug-in is bound to the QGIS release it was built against.
file(STRINGS "${QGIS_INCLUDE_DIR}/qgsconfig.h" _qgis_version_line REGEX "^#define _QGIS_VERSION_INT [0-9]+")
string(REGEX REPLACE ".* ([0-9]+)$" "\\1" _qgis_version_int "${_qgis_version_line}")
math(EXPR _qgis_major "${_qgis_version_int} / 10000")
math(EXPR _qgis_minor "(${_qgis_version_int} / 100) % 100")
math(EXPR _qgis_patch "${_qgis_version_int} % 100")
math(EXPR _qgis_next_patch "${_qgis_patch} + 1")
set(VTCSM_QGIS_VERSION "${_qgis_major}.${_qgis_minor}.${_qgis_patch}")
set(VTCSM_QGIS_DEPENDS "qgis (>= ${VTCSM_QGIS_VERSION}), qgis (<< ${_qgis_major}.${_qgis_minor}.${_qgis_next_patch})")

set(VTCSM_PACKAGE_MAINTAINER "Symbolic mapping maintainers <symbolic-mapping@example.org>" CACHE STRING
    "The Debian package's Maintainer field")

# The summary on the first line, then the description's paragraphs.
file(READ "${PROJECT_SOURCE_DIR}/packaging/description.txt" _description)
string(FIND "${_description}" "\n" _summary_end)
string(SUBSTRING "${_description}" 0 ${_summary_end} _summary)
math(EXPR _summary_end "${_summary_end} + 1")
string(SUBSTRING "${_description}" ${_summary_end} -1 _extended)
string(STRIP "${_extended}" _extended)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vtsymbolicmapping)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The symbolic mapping authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${_summary}")
set(CPACK_PACKAGE_CONTACT "${VTCSM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};qgis_plugin;/")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME vtsymbolicmapping)
# CPack puts the summary before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${_extended}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VTCSM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in the staged tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${VTCSM_PRIVATE_LIBDIR}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VTCSM_QGIS_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
