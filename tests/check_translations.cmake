# Fails when a translation source is behind the library's texts (lupdate
# would change it) or holds a text without a finished translation.
# -DLUPDATE=... -DSOURCE_DIR=... -DWORK_DIR=... -DTS_FILES=a.ts;b.ts
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    file(READ "${ts}" committed)
    if(committed MATCHES "type=\"(unfinished|vanished|obsolete)\"")
        message(FATAL_ERROR "${name} holds a text whose translation is not finished")
    endif()
    configure_file("${ts}" "${WORK_DIR}/${name}" COPYONLY)
    execute_process(COMMAND "${LUPDATE}" -no-obsolete -locations none
                            panel manager dataset control catalogue templates plugin host/qgis -ts "${WORK_DIR}/${name}"
                    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}")
    endif()
    file(READ "${WORK_DIR}/${name}" updated)
    if(NOT updated STREQUAL committed)
        message(FATAL_ERROR "${name} is behind the sources: build the target vtcsm_lupdate and translate what it adds")
    endif()
endforeach()
