# Dependencies between the source folders point one way:
#   regex <- platform <- transfer <- workflow <- ui <- the program
# (resources sit beside platform). Linking already keeps a lower library from using a higher
# one's symbols; this check also keeps it from including a higher folder's headers, which would
# compile as long as the header is inline-only and so slip through.

# The headers of Qt Widgets: the windows' toolkit, which only ui/ and the program use.
set(TIDEWELL_WIDGETS_HEADERS
    "QtWidgets|QApplication|QWidget|QDialog|QMainWindow|QMessageBox|QInputDialog|QFileDialog|QPushButton|QLabel|QLineEdit|QComboBox|QCheckBox|QRadioButton|QMenu|QMenuBar|QSystemTrayIcon|QTableWidget|QLayout|QBoxLayout|QHBoxLayout|QVBoxLayout|QGridLayout|QHeaderView|QStyle|QAbstractButton|QToolTip")

# Fails the configure step when one of the files of `layer` includes a project header from a
# folder outside the ALLOWED list, or, with NO_WIDGETS, a header of Qt Widgets. FILES are the
# layer's files (default: every file under the folder named `layer`).
function(tidewell_check_layer layer)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_WIDGETS" "" "FILES;ALLOWED")
    if(NOT ARG_FILES)
        file(GLOB_RECURSE ARG_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${layer}/*")
    endif()
    foreach(path IN LISTS ARG_FILES)
        if(ARG_NO_WIDGETS)
            file(STRINGS "${path}" widgets
                REGEX "^[ \t]*#[ \t]*include[ \t]+<(${TIDEWELL_WIDGETS_HEADERS})[/>]")
            if(widgets)
                file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${path}")
                list(GET widgets 0 first)
                message(FATAL_ERROR
                    "${shown} includes a header of Qt Widgets (${first}), which ${layer} may not use")
            endif()
        endif()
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
