# cmake -DROOT=<source folder> -P check_platform_headers.cmake
# Fails when a system (POSIX, errno) or GLib/GTK/WebKit/libsoup header is
# included outside src/platform/ and the two GLib-based backends, so that a
# port to another system touches only those files.
set(forbidden
    "unistd|fcntl|poll|spawn|dirent|pthread|dlfcn|termios|pwd|grp|syslog|netdb|signal|sched|semaphore"
    "|strings|libgen|glob|fnmatch|ifaddrs|errno|malloc|windows|winsock2|ws2tcpip")
string(JOIN "" forbidden ${forbidden})
set(pattern "^[ \t]*#[ \t]*include[ \t]*<((${forbidden})\\.h|cerrno|(sys|arpa|netinet|net|gtk|gdk|gio|webkit2|libsoup|jsc)/[^>]*|glib[^>]*|gdk[^>]*)>")

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/src/*.in ${ROOT}/tools/*.cpp)
set(allowed "^src/platform/|^src/main/gtk_[^/]*\\.cpp$|^src/main/soup_[^/]*\\.cpp$")
set(found "")
set(checked 0)
foreach(source ${sources})
  if(source MATCHES "${allowed}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "${pattern}")
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(checked LESS 10)
  message(FATAL_ERROR "only ${checked} sources found under ${ROOT}: wrong ROOT?")
endif()
if(found)
  message(FATAL_ERROR "system or GLib headers outside src/platform/ and the window/serve backends:${found}")
endif()
message(STATUS "${checked} sources include no system or GLib header")
