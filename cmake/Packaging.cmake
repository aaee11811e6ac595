# The Debian package (scripts/package): both programs, their manual pages,
# and the copyright and changelog files that Debian policy asks for.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cardprep)
set(CPACK_PACKAGE_VENDOR "Card tools team")
set(CPACK_PACKAGE_CONTACT "Card tools team <cardprep@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare memory cards for a data logger")
set(CPACK_PACKAGE_DESCRIPTION [=[
Two command-line programs leave the data logger's file DATA.FIL on a
FAT-formatted memory card before the card goes into the logger.
sramprep fills a RAM card with 512-byte blocks of spaces until the card
is full; hardprep leaves an empty DATA.FIL on an ATA hard-disk or flash
card. A DOS drive letter stands for the card: a card image, the block
device of a card reader, or a mounted card.

Warning: sramprep fills whatever drive it is given.]=])

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools that format cards and show what the programs left on them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosfstools, mtools")
set(CPACK_STRIP_FILES ON)
# Debian wants 0755 directories whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog's date follows SOURCE_DATE_EPOCH when it is set, so that
# the same sources give the same package.
set(CARDPREP_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
string(TIMESTAMP CARDPREP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_doc_dir ${CMAKE_BINARY_DIR}/deb)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${debian_doc_dir}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${debian_doc_dir}/changelog.Debian.gz
    COMMAND gzip -9n -c ${debian_doc_dir}/changelog.Debian > ${debian_doc_dir}/changelog.Debian.gz
    DEPENDS ${debian_doc_dir}/changelog.Debian
    VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${debian_doc_dir}/changelog.Debian.gz)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/deb/copyright ${debian_doc_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
