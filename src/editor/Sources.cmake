target_sources (Talvenorisco PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TalvenoriscoAudioProcessorEditor.cpp)
