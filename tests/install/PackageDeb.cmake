# Builds the Debian package of the build with cpack and unpacks it into a scratch root,
# as dpkg would install it; then checks what it holds.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK=... -DEXPECTED=<file list>
#         -DGUIDE_IMAGES=<the guide's picture folder> -P PackageDeb.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${WORK}/out"
                WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed (${result}):\n${output}")
endif()
file(GLOB debs "${WORK}/out/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package, found: ${debs}")
endif()
# A fixed name for the tests after this one (lintian).
file(COPY_FILE "${debs}" "${WORK}/ostrel.deb")
set(deb "${WORK}/ostrel.deb")

set(failures "")
execute_process(COMMAND dpkg-deb --field "${deb}" Package Version Architecture Depends
                OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "${fields}")
# dpkg-shlibdeps found the libraries the program links.
foreach(needed libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libc6)
    if(NOT fields MATCHES "${needed}")
        string(APPEND failures "Depends lacks ${needed}\n")
    endif()
endforeach()

execute_process(COMMAND dpkg -x "${deb}" "${WORK}/root" COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${WORK}/root" "${WORK}/root/*")
list(SORT files)
file(STRINGS "${EXPECTED}" expected REGEX "^[^#]")
file(GLOB pictures RELATIVE "${GUIDE_IMAGES}" "${GUIDE_IMAGES}/*.png")
list(TRANSFORM pictures PREPEND "usr/share/ostrel/guide/images/")
list(APPEND expected ${pictures})
list(SORT expected)
if(NOT files STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${files})
    set(extra ${files})
    list(REMOVE_ITEM extra ${expected})
    string(APPEND failures "file list differs\n  missing: ${missing}\n  not expected: ${extra}\n")
endif()

# The program is stripped, and the desktop entry starts it from where the package puts it.
execute_process(COMMAND readelf --section-headers "${WORK}/root/usr/bin/ostrel"
                OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES "\\.debug_|\\.symtab")
    string(APPEND failures "usr/bin/ostrel is not stripped\n")
endif()
file(STRINGS "${WORK}/root/usr/share/applications/com.corvane.Ostrel.desktop" exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=/usr/bin/ostrel %U")
    string(APPEND failures "desktop entry: ${exec}\n")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
