target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ReverbEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreDelayLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllpassDiffuser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FdnDelayLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DampingFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SineLfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReverseEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopSaturator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TapeTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShimmerBank.cpp)

# The saturator cells, tape voices and shimmer heads run as loops over arrays
# of eight. Without errno from sqrt and with non-trapping float operations the
# compiler may turn their selects into vector code; results are unchanged.
set_source_files_properties (
    ${CMAKE_CURRENT_LIST_DIR}/LoopSaturator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TapeTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShimmerBank.cpp
    PROPERTIES COMPILE_OPTIONS "-fno-math-errno;-fno-trapping-math")

# The conductor's per-line loops select on float comparisons. Unless the
# compiler may assume floating-point traps are off (they always are here), it
# keeps those selections as branches and cannot run the eight lines side by
# side. The flag changes no arithmetic, unlike fast-math.
set_source_files_properties (${CMAKE_CURRENT_LIST_DIR}/ReverbEngine.cpp
    PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
