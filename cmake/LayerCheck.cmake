# Dependencies between the source folders point one way:
#   regex <- platform <- transfer <- workflow <- ui <- the program
# (resources sit beside platform). Linking already keeps a lower library from using a higher
# one's symbols; this check also keeps it from including a higher folder's headers, which would
# compile as long as the header is inline-only and so slip through.

# Fails the configure step when one of the files of `layer` includes a project header from a
# folder outside the ALLOWED list. FILES are the layer's files (default: every file under the
# folder named `layer`).
function(tidewell_check_layer layer)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "FILES;ALLOWED")
    if(NOT ARG_FILES)
        file(GLOB_RECURSE ARG_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${layer}/*")
    endif()
    foreach(path IN LISTS ARG_FILES)
        file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*$" "\\1" included "${line}")
            if(included STREQUAL line)
                continue()  # a header beside the file, without a folder
            endif()
            if(NOT included IN_LIST ARG_ALLOWED)
                file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${path}")
                message(FATAL_ERROR
                    "${shown} includes a header of ${included}/, which ${layer} may not use "
                    "(allowed: ${ARG_ALLOWED})")
            endif()
        endforeach()
    endforeach()
endfunction()
