# Run by cpack once it has staged the package's files: compresses the
# manual page and the changelog as Debian keeps them (gzip -9n, so that the
# same files give the same package).
foreach(file IN LISTS CPACK_VORLIX_COMPRESSED)
    set(path ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${file})
    if(EXISTS ${path})
        execute_process(COMMAND gzip -9nf ${path} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "cannot compress ${path}")
        endif()
    endif()
endforeach()
