# SPDX-License-Identifier: MIT
# Installs the build in BUILD_DIR into a temporary prefix and checks that
# every file arrives, and that the desktop entry and the AppStream metadata
# pass their validators (DESKTOP_FILE_VALIDATE, APPSTREAMCLI) when given.
set(prefix ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(desktop share/applications/org.frostle.FrostleIt2.desktop)
set(metainfo share/metainfo/org.frostle.FrostleIt2.metainfo.xml)
set(expected bin/frostle-it bin/frostle-draw ${desktop} ${metainfo}
    share/icons/hicolor/scalable/apps/frostle-it.svg
    share/man/man1/frostle-it.1.gz share/man/man1/frostle-draw.1.gz
    share/doc/frostle-it/README.md share/doc/frostle-it/copyright
    share/doc/frostle-it/changelog.Debian.gz
    share/lintian/overrides/frostle-it)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/frostle-it.png)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(check "${DESKTOP_FILE_VALIDATE};${prefix}/${desktop}"
              "${APPSTREAMCLI};validate;--no-net;${prefix}/${metainfo}")
  list(GET check 0 program)
  if(program)
    execute_process(COMMAND ${check} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${check} failed")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${prefix})
