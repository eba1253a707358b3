# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer's script, with every value it shows taken from where
# the project already keeps it: the version from the changelog, the names
# and the description from the desktop entry, the publisher from the
# changelog's maintainer, the home page from the metainfo. tools/windows.sh
# deploys the game, lists its files for the script and runs makensis on it.

file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/data/org.quorvel.Quorvel.desktop.in desktop_entry ENCODING UTF-8)
foreach(field Name Name[zh_TW] Comment Comment[zh_TW])
    string(REPLACE "[" "\\[" pattern "${field}")
    string(REPLACE "]" "\\]" pattern "${pattern}")
    set(line ${desktop_entry})
    list(FILTER line INCLUDE REGEX "^${pattern}=")
    list(LENGTH line found)
    if(NOT found EQUAL 1)
        message(FATAL_ERROR "data/org.quorvel.Quorvel.desktop.in: no single ${field} line")
    endif()
    string(REGEX REPLACE "^[^=]*=" "" value "${line}")
    string(MAKE_C_IDENTIFIER "QUORVEL_DESKTOP_${field}" var)
    set(${var} "${value}")
endforeach()
unset(desktop_entry)

if(NOT changelog MATCHES "\n -- ([^<\n]+[^< \n]) +<")
    message(FATAL_ERROR "debian/changelog: no maintainer on its first entry's closing line")
endif()
set(QUORVEL_PUBLISHER "${CMAKE_MATCH_1}")

file(READ ${CMAKE_CURRENT_SOURCE_DIR}/data/org.quorvel.Quorvel.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<url type=\"homepage\">([^<]+)</url>")
    message(FATAL_ERROR "data/org.quorvel.Quorvel.metainfo.xml: no home page")
endif()
set(QUORVEL_HOMEPAGE "${CMAKE_MATCH_1}")
unset(metainfo)

# Windows' file version wants four numbers.
string(REPLACE "," "." QUORVEL_FILE_VERSION "${QUORVEL_RC_VERSION}")
set(QUORVEL_SETUP ${CMAKE_BINARY_DIR}/quorvel-${QUORVEL_RELEASE_VERSION}-setup.exe)
set(QUORVEL_DEPLOY ${CMAKE_BINARY_DIR}/deploy)
set(QUORVEL_ZIP ${CMAKE_BINARY_DIR}/quorvel-${QUORVEL_RELEASE_VERSION}-windows-x64.zip)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/windows/quorvel.nsi.in ${CMAKE_BINARY_DIR}/quorvel.nsi @ONLY)

# The installer's test, once include(CTest) has said whether there are tests.
function(quorvel_installer_test)
    if(NOT BUILD_TESTING)
        return()
    endif()
    add_test(NAME installer
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/windows/installer.py
                     --setup ${QUORVEL_SETUP} --zip ${QUORVEL_ZIP}
                     --prefix ${CMAKE_BINARY_DIR}/tests/windows/installer/prefix
                     --name ${QUORVEL_DESKTOP_Name_zh_TW_} --english-name ${QUORVEL_DESKTOP_Name}
                     --version ${QUORVEL_RELEASE_VERSION}
                     --publisher ${QUORVEL_PUBLISHER})
    set_tests_properties(installer PROPERTIES
        LABELS wine
        TIMEOUT 600
        SKIP_RETURN_CODE 77
        ENVIRONMENT "LC_ALL=C.UTF-8;PYTHONPATH=${PROJECT_SOURCE_DIR}/tests")
endfunction()
cmake_language(DEFER CALL quorvel_installer_test)
