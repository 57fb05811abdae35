# SPDX-License-Identifier: GPL-3.0-or-later
set (talvenorisco_engine_sources
    ${CMAKE_CURRENT_LIST_DIR}/ReverbEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EngineKernelGeneric.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EngineKernelAvx2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EngineKernelAvx512.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DelayMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreDelayLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllpassDiffuserBank.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputDiffuserBank.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FdnDelayLines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DampingFilterBank.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SineLfoBank.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReverseEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopSaturator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TapeTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShimmerBank.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TankRest.cpp)

target_sources (Talvenorisco PRIVATE ${talvenorisco_engine_sources})

# The engine's arithmetic is exactly the written float operations: never fused
# into multiply-adds (which -march settings with FMA would otherwise allow),
# never rearranged. Eight lanes passed between the engine's inlined functions
# are 256-bit vectors even where the generic build splits them, which the
# compiler notes as an ABI change; no such value crosses a real call.
set_property (SOURCE ${talvenorisco_engine_sources}
    APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off -Wno-psabi)

# Line information changes no instruction; bench/stages.py reads it to tell
# the sample loop's inlined stages apart.
if (TALVENORISCO_KERNEL_LINE_INFO)
    set_property (SOURCE
        ${CMAKE_CURRENT_LIST_DIR}/EngineKernelGeneric.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineKernelAvx2.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EngineKernelAvx512.cpp
        APPEND PROPERTY COMPILE_OPTIONS -g)
endif()

# The AVX2 and AVX-512 builds of the sample loop, on x86-64 compilers.
if (CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    set_property (SOURCE ${CMAKE_CURRENT_LIST_DIR}/EngineKernelAvx2.cpp APPEND PROPERTY COMPILE_OPTIONS -mavx2)
    set_property (SOURCE ${CMAKE_CURRENT_LIST_DIR}/EngineKernelAvx512.cpp
                  APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mavx512f -mavx512vl)
endif()
