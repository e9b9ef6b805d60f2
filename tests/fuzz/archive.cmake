# The update archive reader: any bytes, opened and extracted into a fresh folder. Its
# scratch folder comes from the tests' TestFolder.h, which needs GoogleTest (fuzz
# builds do not configure the test tree).
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
vantora_add_fuzzer(archive_extract "${CMAKE_CURRENT_LIST_DIR}/ArchiveExtractFuzz.cpp"
  LIBS vantora::archive GTest::gtest)
target_include_directories(fuzz_archive_extract PRIVATE "${PROJECT_SOURCE_DIR}/tests/common")
