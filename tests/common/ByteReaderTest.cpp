/*
 * Checks that ByteReader reads little-endian values in order, that a read or seek past the end
 * throws OutOfData without moving the position, and that huge counts fail instead of wrapping.
 */
#include "ByteReader.h"

#include <gtest/gtest.h>

#include <array>

using vantora::ByteReader;

TEST(ByteReader, ReadsLittleEndianIntegers) {
    const std::array<std::uint8_t, 7> data{0x57, 0x52, 0x5A, 0x4C, 0x34, 0x12, 0xFF};
    ByteReader reader(data);
    EXPECT_EQ(reader.u32(), 0x4C5A5257u);
    EXPECT_EQ(reader.u16(), 0x1234u);
    EXPECT_EQ(reader.u8(), 0xFFu);
    EXPECT_TRUE(reader.atEnd());
}

TEST(ByteReader, ShortReadThrowsAndKeepsPosition) {
    const std::array<std::uint8_t, 3> data{1, 2, 3};
    ByteReader reader(data);
    reader.u8();
    EXPECT_THROW(reader.u32(), ByteReader::OutOfData);
    // The failed u32 left the position at 1, so the next u16 reads bytes 2 and 3 as 0x0302.
    EXPECT_EQ(reader.position(), 1u);
    EXPECT_EQ(reader.u16(), 0x0302u);
    EXPECT_THROW(reader.u8(), ByteReader::OutOfData);
    EXPECT_THROW(reader.seek(4), ByteReader::OutOfData);
}

TEST(ByteReader, HugeCountDoesNotWrap) {
    const std::array<std::uint8_t, 4> data{};
    ByteReader reader(data);
    reader.u8();
    EXPECT_THROW(reader.bytes(SIZE_MAX), ByteReader::OutOfData);
    EXPECT_THROW(reader.skip(SIZE_MAX - 0), ByteReader::OutOfData);
}
