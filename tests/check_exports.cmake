# Fails when the shared library exports a symbol of ours other than the panel class.
execute_process(COMMAND nm -D --defined-only -C "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(found_panel FALSE)
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE "^[0-9a-fA-F]+ ([A-Za-z]) .*" "\\1" kind "${line}")
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${line}")
    if(name MATCHES "^(typeinfo for |typeinfo name for |vtable for |non-virtual thunk to |virtual thunk to )?VTControlSymbolicMapping")
        set(found_panel TRUE)
    elseif(name MATCHES "^__odr_asan[.]_ZN[0-9]+VTControlSymbolicMapping")
        # AddressSanitizer's one-definition-rule marker of the panel's own globals.
    elseif(kind MATCHES "^[WVu]$" AND name MATCHES "^((typeinfo|typeinfo name|vtable|guard variable) for )?([A-Za-z_]+[*&]* )?(Q|q|std::|__gnu_cxx::)")
        # Weak copies of Qt's and the standard library's templates and inline
        # functions (libstdc++ gives its templates default visibility) are not
        # the library's own.
    elseif(NOT name MATCHES "^(_init|_fini|__bss_start|_edata|_end|__odr_asan.*|__asan.*)$")
        message(FATAL_ERROR "unexpected exported symbol: ${name}")
    endif()
endforeach()
if(NOT found_panel)
    message(FATAL_ERROR "VTControlSymbolicMapping is not exported")
endif()
