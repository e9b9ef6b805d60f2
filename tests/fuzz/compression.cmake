# Compression decoders and the round trip through both codecs.
vantora_add_fuzzer(decompress_block "${CMAKE_CURRENT_LIST_DIR}/CompressionDecompressBlockFuzz.cpp"
  LIBS vantora::compression)
vantora_add_fuzzer(decode_stream "${CMAKE_CURRENT_LIST_DIR}/CompressionDecodeStreamFuzz.cpp"
  LIBS vantora::compression)
vantora_add_fuzzer(decompress_stream "${CMAKE_CURRENT_LIST_DIR}/CompressionDecompressStreamFuzz.cpp"
  LIBS vantora::compression)
vantora_add_fuzzer(roundtrip "${CMAKE_CURRENT_LIST_DIR}/CompressionRoundTripFuzz.cpp"
  LIBS vantora::compression)
