# Runs at install time (install(SCRIPT)): writes the desktop entry with the program's full
# path under the prefix being installed to, and installs it. Expects OSTREL_DESKTOP_TEMPLATE,
# OSTREL_DESKTOP_WORK, OSTREL_BINDIR and OSTREL_DATADIR from the install(CODE) before it.
get_filename_component(template_name "${OSTREL_DESKTOP_TEMPLATE}" NAME)
string(REGEX REPLACE "\\.in$" "" entry_name "${template_name}")

set(bindir "${OSTREL_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
    set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
set(OSTREL_EXEC "${bindir}/ostrel")
# A path with blanks or characters the Exec key reserves is quoted as the desktop entry
# standard asks: inside double quotes, \, ", ` and $ take a backslash.
if(OSTREL_EXEC MATCHES "[ \t\"'\\\\`$<>~|&;*?#()]")
    string(REPLACE "\\" "\\\\" OSTREL_EXEC "${OSTREL_EXEC}")
    string(REPLACE "\"" "\\\"" OSTREL_EXEC "${OSTREL_EXEC}")
    string(REPLACE "`" "\\`" OSTREL_EXEC "${OSTREL_EXEC}")
    string(REPLACE "$" "\\$" OSTREL_EXEC "${OSTREL_EXEC}")
    set(OSTREL_EXEC "\"${OSTREL_EXEC}\"")
    # The desktop file's own escape rule doubles every backslash of a string value.
    string(REPLACE "\\" "\\\\" OSTREL_EXEC "${OSTREL_EXEC}")
endif()
configure_file("${OSTREL_DESKTOP_TEMPLATE}" "${OSTREL_DESKTOP_WORK}/${entry_name}" @ONLY)
file(INSTALL "${OSTREL_DESKTOP_WORK}/${entry_name}"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${OSTREL_DATADIR}/applications")
