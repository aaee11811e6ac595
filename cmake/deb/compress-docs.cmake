# Run by CPack on its staging tree before it builds the package: Debian
# wants the documents in /usr/share/doc compressed with "gzip -9n" (no name
# or time in the header), all but the copyright file. The tree holds one
# directory per package (ALL_COMPONENTS_IN_ONE), with usr/ inside.
file(GLOB_RECURSE documents "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/share/doc/*")
foreach(document IN LISTS documents)
  get_filename_component(name "${document}" NAME)
  if(NOT name STREQUAL "copyright" AND NOT name MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9n "${document}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
