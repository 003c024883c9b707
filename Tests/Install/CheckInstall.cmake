# Installs the build into a fresh prefix whose path needs quoting in a desktop entry (a space and a
# dollar sign) and checks that the desktop's menu would find Velmora there and could start it.
#
#     cmake -DBUILD_DIR=<build folder> -DWORK_DIR=<scratch folder> -P CheckInstall.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/my $prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(installed bin/velmora share/applications/velmora.desktop share/icons/hicolor/scalable/apps/velmora.svg)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
if(IS_DIRECTORY "${prefix}/lib" OR IS_DIRECTORY "${prefix}/include")
  message(FATAL_ERROR "only the program, its entry and its icon are installed")
endif()

file(STRINGS "${prefix}/share/applications/velmora.desktop" entry)
# Inside the quotes the $ takes a backslash, and the value's own escaping doubles it.
string(REPLACE "$" "\\\\$" escaped "${prefix}")
foreach(line "Exec=\"${escaped}/bin/velmora\"" "Icon=velmora" "Name=Velmora" "Type=Application")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}: ${entry}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
