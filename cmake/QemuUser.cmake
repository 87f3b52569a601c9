# A 32-bit build whose programs run under qemu's user-mode emulator (the
# kernel of some virtual machines cannot run i386 programs itself): every
# program gets the fork fallback preloaded, and build-dir/emulate runs one by
# hand, e.g. build-i386/emulate build-i386/app/tallyglass.
enable_language(C)
add_library(qemu-clone-pidfd SHARED ${CMAKE_CURRENT_LIST_DIR}/qemu-clone-pidfd.c)
set_target_properties(qemu-clone-pidfd PROPERTIES
  PREFIX "" AUTOMOC OFF LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(qemu-clone-pidfd PRIVATE ${CMAKE_DL_LIBS})

# Targets made from here on (the tests among them) run through this.
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_PRELOAD=${CMAKE_BINARY_DIR}/qemu-clone-pidfd.so)
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/emulate
  CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
