target_sources(larkspan_platform PRIVATE qt/placeholder.cpp)
