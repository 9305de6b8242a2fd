# SPDX-License-Identifier: MIT
# Installs the build in BUILD_DIR into temporary prefixes, each package's
# component alone and then everything, and checks that each component
# installs exactly its package's files and that everything is exactly the
# two (no file outside a package). The desktop entry and the AppStream
# metadata must pass their validators (DESKTOP_FILE_VALIDATE, APPSTREAMCLI),
# and the entry's StartupWMClass must be the class of the installed
# window's WM_CLASS (XVFB_RUN, XDOTOOL, XPROP); each check runs when its
# programs are given.
set(root ${BUILD_DIR}/install-check)
set(desktop share/applications/org.frostle.FrostleIt2.desktop)
set(metainfo share/metainfo/org.frostle.FrostleIt2.metainfo.xml)
set(organiser_desktop
    share/applications/org.frostle.FrostleOrganiser.desktop)
set(organiser_metainfo
    share/metainfo/org.frostle.FrostleOrganiser.metainfo.xml)

set(frostle-draw_files bin/frostle-draw share/man/man1/frostle-draw.1.gz
    share/bash-completion/completions/frostle-draw)
set(frostle-it_files bin/frostle-it share/man/man1/frostle-it.1.gz ${desktop}
    ${metainfo} share/icons/hicolor/scalable/apps/frostle-it.svg
    share/doc/frostle-it/README.md share/doc/frostle-it/docs/screenshot.png
    bin/frostle-organiser share/man/man1/frostle-organiser.1.gz
    ${organiser_desktop} ${organiser_metainfo}
    share/icons/hicolor/scalable/apps/frostle-organiser.svg
    share/doc/frostle-it/docs/slips.png
    share/doc/frostle-it/docs/organiser.png
    share/doc/frostle-it/docs/mail-dialog.png)
foreach(size 16 22 24 32 48 64 128 256)
  foreach(icon frostle-it frostle-organiser)
    list(APPEND frostle-it_files
         share/icons/hicolor/${size}x${size}/apps/${icon}.png)
  endforeach()
endforeach()
foreach(package frostle-draw frostle-it)
  list(APPEND ${package}_files share/doc/${package}/copyright
       share/doc/${package}/changelog.Debian.gz
       share/lintian/overrides/${package})
endforeach()

# check_installs(NAME EXPECTED [COMPONENT]): installs COMPONENT (else
# everything) into a prefix of its own and checks that exactly the files
# EXPECTED arrive.
function(check_installs name expected)
  set(prefix ${root}/${name})
  set(component)
  if(ARGC GREATER 2)
    set(component --component ${ARGV2})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR}
                          --prefix ${prefix} ${component}
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${component} failed: ${result}")
  endif()
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix}
       ${prefix}/*)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  list(REMOVE_ITEM installed ${expected})
  if(missing OR installed)
    message(FATAL_ERROR "installing ${name}: missing: ${missing}; "
                        "not expected: ${installed}")
  endif()
endfunction()

file(REMOVE_RECURSE ${root})
check_installs(frostle-draw "${frostle-draw_files}" frostle-draw)
check_installs(frostle-it "${frostle-it_files}" frostle-it)
check_installs(all "${frostle-draw_files};${frostle-it_files}")

set(prefix ${root}/all)
foreach(check "${DESKTOP_FILE_VALIDATE};${prefix}/${desktop}"
              "${APPSTREAMCLI};validate;--no-net;${prefix}/${metainfo}"
              "${DESKTOP_FILE_VALIDATE};${prefix}/${organiser_desktop}"
              "${APPSTREAMCLI};validate;--no-net;${prefix}/${organiser_metainfo}")
  list(GET check 0 program)
  if(program)
    execute_process(COMMAND ${check} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${check} failed")
    endif()
  endif()
endforeach()

# Docks tie a window to its launcher when the entry's StartupWMClass is
# the class part of the window's WM_CLASS ("frostle-it", "Frostle-it").
if(XVFB_RUN AND XDOTOOL AND XPROP)
  foreach(window "frostle-it;Frostle It 2;${desktop}"
                 "frostle-organiser;New party - Secret Santa Organiser;${organiser_desktop}")
    list(GET window 0 program)
    list(GET window 1 title)
    list(GET window 2 entry)
    execute_process(
      COMMAND ${XVFB_RUN} -a sh -c [["$1" & program=$!
        window=$(timeout 30 "$2" search --sync --onlyvisible \
                 --name "^$4\$" | head -n 1)
        "$3" -id "$window" WM_CLASS; status=$?
        kill $program; exit $status]] sh ${prefix}/bin/${program} ${XDOTOOL}
        ${XPROP} ${title}
      OUTPUT_VARIABLE wm_class RESULT_VARIABLE result)
    file(STRINGS ${prefix}/${entry} startup_class REGEX "^StartupWMClass=")
    string(REGEX MATCH "\"[^\"]*\", \"([^\"]*)\"" found "${wm_class}")
    if(NOT result EQUAL 0 OR NOT startup_class STREQUAL
                             "StartupWMClass=${CMAKE_MATCH_1}")
      message(FATAL_ERROR "${program}'s WM_CLASS is ${wm_class}; its desktop "
                          "entry says ${startup_class}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${root})
