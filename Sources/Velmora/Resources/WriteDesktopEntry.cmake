# Writes the desktop entry with the installed program's path, run by `cmake --install` once the
# install prefix is known. The path is quoted as the desktop entry format asks: inside the quotes
# \ " ` $ take a backslash, % is doubled, and then the value's own escaping doubles every backslash.
set(executable "${CMAKE_INSTALL_PREFIX}/${VELMORA_BINDIR}/velmora")
string(REPLACE "\\" "\\\\" quoted "${executable}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
string(REPLACE "\\" "\\\\" VELMORA_EXECUTABLE "${quoted}")
configure_file("${VELMORA_DESKTOP_TEMPLATE}" "${VELMORA_DESKTOP_ENTRY}" @ONLY)
