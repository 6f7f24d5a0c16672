# Writes the program's side of the windowed module (cmake -P):
#   OUTPUT_SOURCE  a C++ file whose assembly defines, for every function the module's objects define, a forwarder of
#                  the same name that jumps through a table the loader fills; until then the table sends every
#                  forwarder to a stub that loads the module (brevano_load_windowed_parts) and calls again.
#   OUTPUT_EXPORTS a linker dynamic list of the names the module takes from the program: its undefined names, and
#                  the shared data (vtables, type records, static locals of inline functions) that must be one copy.
#   OUTPUT_KEEP    linker options that keep in the program, from the program's libraries, whatever the module takes
#                  from it though the program itself never calls it.
# NM is the symbol lister, OBJECTS the module's object files and LIBRARIES the program's own libraries, each joined
# by "|".
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" libraries "${LIBRARIES}")
execute_process(COMMAND ${NM} -g ${objects} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not list the windowed objects")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(functions)
set(taken)
set(shared)
set(own)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([A-Za-z0-9_.$]+)$")
        list(APPEND own ${CMAKE_MATCH_1})
    endif()
    if(line MATCHES "^[0-9a-f]+ T ([A-Za-z0-9_.$]+)$")
        list(APPEND functions ${CMAKE_MATCH_1})
    elseif(line MATCHES "^ +U ([A-Za-z0-9_.$]+)$")
        list(APPEND taken ${CMAKE_MATCH_1})
    elseif(line MATCHES "^[0-9a-f]+ [Vu] ([A-Za-z0-9_.$]+)$")
        list(APPEND shared ${CMAKE_MATCH_1})
    endif()
endforeach()
# What the program's libraries define, of what the module takes.
execute_process(COMMAND ${NM} -g --defined-only ${libraries} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not list the program's libraries")
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([A-Za-z0-9_.$]+)$")
        set("defined:${CMAKE_MATCH_1}" 1)
    endif()
endforeach()
list(REMOVE_DUPLICATES functions)
list(SORT functions)
list(REMOVE_DUPLICATES taken)
list(REMOVE_DUPLICATES shared)
# Of what the module takes, the program's libraries give their part (the rest comes from the shared libraries both
# link); the module's own objects lie in the platform library too, but a name one of them defines is the module's.
list(REMOVE_DUPLICATES own)
foreach(name IN LISTS own)
    unset("defined:${name}")
endforeach()
set(kept)
foreach(name IN LISTS taken)
    if(DEFINED "defined:${name}")
        list(APPEND kept ${name})
    endif()
endforeach()
list(SORT kept)
# The shared data is the program's copy where it has one.
set(exports ${kept} ${shared})
list(REMOVE_DUPLICATES exports)
list(SORT exports)

set(asm "")
set(names "")
set(slots "")
set(index 0)
foreach(name IN LISTS functions)
    math(EXPR offset "${index} * 8")
    string(APPEND asm "    .globl ${name}\n    .type ${name}, @function\n${name}:\n"
                      "    movl $${index}, %r11d\n    jmp *brevano_windowed_slots+${offset}(%rip)\n")
    string(APPEND slots "    .quad brevano_windowed_stub\n")
    string(APPEND names "    \"${name}\",\n")
    math(EXPR index "${index} + 1")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT_SOURCE}" @ONLY CONTENT [[
// Written by cmake/WindowedForwarders.cmake: the program's forwarders to the windowed module.
extern "C" {
extern const unsigned brevano_windowed_count;
const unsigned brevano_windowed_count = @index@;
extern const char* const brevano_windowed_names[];
const char* const brevano_windowed_names[] = {
@names@    nullptr
};
void brevano_load_windowed_parts();
}

// The stub keeps the arguments (integer, vector and the vector count) across the load, then calls the forwarder's
// slot again, whose index r11 holds.
asm(R"(
    .text
    .p2align 4
    .type brevano_windowed_stub, @function
brevano_windowed_stub:
    pushq %rbp
    movq %rsp, %rbp
    pushq %r11
    pushq %rax
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    call brevano_load_windowed_parts
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rax
    popq %r11
    popq %rbp
    leaq brevano_windowed_slots(%rip), %r10
    jmp *(%r10,%r11,8)
    .size brevano_windowed_stub, .-brevano_windowed_stub

    .data
    .p2align 3
    .globl brevano_windowed_slots
    .type brevano_windowed_slots, @object
brevano_windowed_slots:
@slots@    .quad 0
    .size brevano_windowed_slots, .-brevano_windowed_slots

    .text
    .p2align 4
@asm@
    .section .note.GNU-stack,"",@progbits
)");
]])

set(list "{\n")
set(keep "")
foreach(name IN LISTS exports)
    string(APPEND list "  ${name};\n")
endforeach()
foreach(name IN LISTS kept)
    string(APPEND keep "--undefined=${name}\n")
endforeach()
string(APPEND list "};\n")
file(CONFIGURE OUTPUT "${OUTPUT_EXPORTS}" CONTENT "${list}")
file(CONFIGURE OUTPUT "${OUTPUT_KEEP}" CONTENT "${keep}")
