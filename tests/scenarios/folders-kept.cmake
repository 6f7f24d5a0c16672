# Lists the folders that scenarios run with the current test program left for a look (a failed scenario keeps its
# folder; a passed one removes it), so a person reading the run's end finds them. It always passes: the scenarios'
# own entries give the verdicts.
#   cmake -DPROGRAM=<scenarios_tests> -P folders-kept.cmake
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
    set(temporary "$ENV{TMPDIR}")
else()
    set(temporary "/tmp")
endif()
# A scenario's folder is named after its test (suite, a dot, the test) and holds the program's settings folder.
file(GLOB folders LIST_DIRECTORIES true "${temporary}/brevano-*.*")
set(kept "")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}/config" AND EXISTS "${PROGRAM}" AND "${folder}" IS_NEWER_THAN "${PROGRAM}")
        list(APPEND kept "${folder}")
    endif()
endforeach()
if(kept)
    list(JOIN kept "\n  " lines)
    message("Scenario folders kept for a look:\n  ${lines}")
else()
    message("No scenario folder was kept: no scenario of this test program failed.")
endif()
