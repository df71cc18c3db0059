# SPDX-License-Identifier: GPL-3.0-or-later
# Settings every target of the project shares: C++17 without extensions, warnings,
# Qt's automatic code generators, and the optional sanitizers.

option(ERRORTERMS_WERROR "Treat compiler warnings as errors" OFF)
option(ERRORTERMS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ERRORTERMS_LIBFUZZER "Build the fuzz targets for libFuzzer (clang), every target instrumented" OFF)

function(errorterms_configure_target target)
    set_target_properties(${target} PROPERTIES
        CXX_STANDARD 17
        CXX_STANDARD_REQUIRED ON
        CXX_EXTENSIONS OFF
        AUTOMOC ON)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ERRORTERMS_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(ERRORTERMS_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(ERRORTERMS_LIBFUZZER)
        target_compile_options(${target} PRIVATE
            -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    # Keep to the API that Qt 6 still has.
    target_compile_definitions(${target} PRIVATE QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
endfunction()
