# The sources of the list update, its scan, the look at the sound files and
# the platform layer under them: one platform source for each kind of
# system, and the scan's fast path where the processor is an x86 one. The
# program, its tests and the fuzz target all build from this list.
set(soundlistsources ${CMAKE_CURRENT_LIST_DIR}/soundlist.cpp ${CMAKE_CURRENT_LIST_DIR}/spots.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/scan.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/rules.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/names.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/soundfile.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/soundway.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/findlist.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/placefile.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/told.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/dropfolder.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/pack.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/events.cpp)
if(WIN32)
  list(APPEND soundlistsources ${CMAKE_CURRENT_LIST_DIR}/systemwin.cpp)
else()
  list(APPEND soundlistsources ${CMAKE_CURRENT_LIST_DIR}/systemposix.cpp)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  list(APPEND soundlistsources ${CMAKE_CURRENT_LIST_DIR}/scanx86.cpp)
else()
  list(APPEND soundlistsources ${CMAKE_CURRENT_LIST_DIR}/scannone.cpp)
endif()
