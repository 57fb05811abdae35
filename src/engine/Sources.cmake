target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EngineConductor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopSaturator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TapeTransport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShimmerHead.cpp)
