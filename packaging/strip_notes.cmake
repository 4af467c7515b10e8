# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after the stripped install, before the package is made: drops
# the compiler's .comment and the bare .note section as distribution builds
# do (the .note.* sections, such as the build id and the control-flow
# protection property, stay).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot drop the notes of ${program}")
  endif()
endforeach()
