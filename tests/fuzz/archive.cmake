# The update archive reader: any bytes, opened and extracted into a fresh folder.
vantora_add_fuzzer(archive_extract "${CMAKE_CURRENT_LIST_DIR}/ArchiveExtractFuzz.cpp"
  LIBS vantora::archive)
