# cmake -DROOT=<source folder> -P check_platform_headers.cmake
# Fails when a system (POSIX, errno, Windows) header is included outside
# src/platform/, or a GLib/GTK/WebKit/libsoup one outside the GTK window
# backends (src/host/*_gtk.cpp), so that a port to another system touches
# only those files.
set(forbidden
    "unistd|fcntl|poll|spawn|dirent|pthread|dlfcn|termios|pwd|grp|syslog|netdb|signal|sched|semaphore"
    "|strings|libgen|glob|fnmatch|ifaddrs|errno|malloc|windows|winsock2|ws2tcpip")
string(JOIN "" forbidden ${forbidden})
set(system_pattern "^[ \t]*#[ \t]*include[ \t]*<((${forbidden})\\.h|cerrno|(sys|arpa|netinet|net)/[^>]*)>")
set(gui_pattern "^[ \t]*#[ \t]*include[ \t]*<((gtk|gdk|gio|webkit2|libsoup|jsc)/[^>]*|glib[^>]*|gdk[^>]*)>")

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/src/*.in ${ROOT}/tools/*.cpp)
set(platform_files "^src/platform/")
set(gtk_files "^src/host/[^/]*_gtk\\.cpp$")
set(found "")
set(checked 0)
foreach(source ${sources})
  if(source MATCHES "${platform_files}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "${system_pattern}" OR (line MATCHES "${gui_pattern}" AND NOT source MATCHES "${gtk_files}"))
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(checked LESS 10)
  message(FATAL_ERROR "only ${checked} sources found under ${ROOT}: wrong ROOT?")
endif()
if(found)
  message(FATAL_ERROR "system headers outside src/platform/, or GTK/GLib ones outside src/host/*_gtk.cpp:${found}")
endif()
message(STATUS "${checked} sources include no system or GLib header")
