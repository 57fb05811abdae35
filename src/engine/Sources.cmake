target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EngineConductor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreDelayLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllpassDiffuser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FdnDelayLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DampingFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SineLfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReverseEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopSaturator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TapeTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShimmerHead.cpp)
