# The launcher's receive splitter, and starter-gameserver's decoder (native only).
vantora_add_fuzzer(link_receive "${CMAKE_CURRENT_LIST_DIR}/LinkReceiveFuzz.cpp" LIBS vantora::link)
if(TARGET vantora::gameserver)
  vantora_add_fuzzer(gameserver_decode "${CMAKE_CURRENT_LIST_DIR}/GameserverDecodeFuzz.cpp" LIBS vantora::gameserver)
endif()
