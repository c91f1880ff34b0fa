# Run by CPack on the staged files before it packs them: strips the program
# the way Debian's dh_strip does, without the compiler's .comment and .note
# sections, which name the compiler and carry nothing the program needs.
find_program(strip_tool NAMES strip REQUIRED)
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/lib/vekta-dezez/vekta-dezez")
if(NOT programs)
    message(FATAL_ERROR "strip-staged: no program under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND ${strip_tool} --remove-section=.comment --remove-section=.note ${program}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
