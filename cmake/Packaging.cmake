# The Debian package (scripts/package): both programs, their manual pages,
# the README and docs/, and the copyright and changelog files that Debian
# policy asks for. Those two and the lintian overrides are the package's
# alone: a plain "cmake --install" leaves them out and installs LICENSE.

set(CARDPREP_TEAM "Seed fa50508c maintainers <maintainers@users.noreply.c-seed-fa50508c.example>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cardprep)
set(CPACK_PACKAGE_VENDOR "Seed fa50508c maintainers")
set(CPACK_PACKAGE_CONTACT "${CARDPREP_TEAM}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare memory cards for a data logger")
set(CPACK_PACKAGE_DESCRIPTION [=[
Two command-line programs leave the data logger's file DATA.FIL on a
FAT-formatted memory card before the card goes into the logger.
sramprep fills a RAM card with 512-byte blocks of spaces until the card
is full; hardprep leaves an empty DATA.FIL on an ATA hard-disk or flash
card. A DOS drive letter stands for the card: a card image, the block
device of a card reader, or a mounted card.

Warning: sramprep fills whatever drive it is given.]=])

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CARDPREP_TEAM}")
# Beside mtools and dosfstools, the other tools for foreign file systems.
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# mkfs.fat formats a card before a run, fsck.fat repairs one after a cut;
# mtools shows what the programs left on it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dosfstools)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS mtools)
set(CPACK_STRIP_FILES ON)
# Debian wants 0755 directories whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package of the Debian files and "Unspecified", the component of every
# install rule that names none (programs, manual pages, documents). LICENSE
# (component "license") stays out: the copyright file carries its terms.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb/compress-docs.cmake)

# The copyright file in Debian's machine-readable format, made from
# LICENSE: its copyright line and, as the licence's text, what follows it.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]*)\n\n(.*)" found "${license}")
if(NOT found)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" before its text")
endif()
set(CARDPREP_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
# Continuation lines start with a space; an empty one is a lone " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " CARDPREP_LICENSE_TEXT " ${license_text}")

# The changelog's date follows SOURCE_DATE_EPOCH when it is set, so that
# the same sources give the same package.
set(CARDPREP_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
string(TIMESTAMP CARDPREP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_doc_dir ${CMAKE_BINARY_DIR}/deb)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/copyright.in ${debian_doc_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${debian_doc_dir}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${debian_doc_dir}/changelog.Debian.gz
    COMMAND gzip -9n -c ${debian_doc_dir}/changelog.Debian > ${debian_doc_dir}/changelog.Debian.gz
    DEPENDS ${debian_doc_dir}/changelog.Debian
    VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${debian_doc_dir}/changelog.Debian.gz)

install(FILES ${debian_doc_dir}/copyright ${debian_doc_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME ${CPACK_PACKAGE_NAME}
    COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
