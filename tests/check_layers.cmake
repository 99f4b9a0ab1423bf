# Run as: cmake -DSOURCE_DIR=<project> -P check_layers.cmake
# Fails when a file includes a header its layer must not use.
set(problems "")

file(GLOB_RECURSE outside_platform
  ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/ui/*.h
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h)
set(system_header_pattern
  "#[ \t]*include[ \t]*<(cups/|unistd\\.h|fcntl\\.h|sys/|signal\\.h|dlfcn\\.h|pthread\\.h|poll\\.h|netinet/|arpa/|dirent\\.h|sched\\.h|execinfo\\.h|pwd\\.h|spawn\\.h|libsecret/|curl/)")
foreach(source IN LISTS outside_platform)
  file(STRINGS ${source} lines REGEX "${system_header_pattern}")
  if(lines)
    list(APPEND problems "${source}: ${lines}")
  endif()
endforeach()

file(GLOB_RECURSE core_sources ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/core/*.h)
set(widget_header_pattern
  "#[ \t]*include[ \t]*<(QtWidgets/|QtPrintSupport/|QWidget>|QApplication>|QGraphics|QPrinter|QDialog|QLabel>|QMessageBox)")
foreach(source IN LISTS core_sources)
  file(STRINGS ${source} lines REGEX "${widget_header_pattern}")
  if(lines)
    list(APPEND problems "${source}: ${lines}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "Headers outside their layer:\n${report}")
endif()
message(STATUS "Layer borders hold")
