/*
 * Decrypts the traditional ZIP cipher. The constructor feeds each password byte through the key
 * update. decrypt() then turns key2 into one keystream byte per data byte and feeds each recovered
 * plain byte back into the keys, so calls must see the bytes in stream order.
 */
#include "TraditionalCipher.h"

#include <zlib.h>

namespace vantora {
namespace {

// The cipher's keys advance by one CRC-32 table step; zlib's table is that table.
inline std::uint32_t crcStep(std::uint32_t crc, std::uint8_t byte) {
    static const z_crc_t* const table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xFFu]) ^ (crc >> 8);
}

}  // namespace

TraditionalCipher::TraditionalCipher(std::string_view password) {
    for (char c : password) updateKeys(static_cast<std::uint8_t>(c));
}

void TraditionalCipher::updateKeys(std::uint8_t plain) {
    key0_ = crcStep(key0_, plain);
    key1_ = (key1_ + (key0_ & 0xFFu)) * 134775813u + 1u;
    key2_ = crcStep(key2_, static_cast<std::uint8_t>(key1_ >> 24));
}

void TraditionalCipher::decrypt(std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // For example, when key2's low 16 bits are 0x0000, temp is 2 and the keystream byte is
        // (2*3)>>8 = 0.
        const std::uint32_t temp = (key2_ | 2u) & 0xFFFFu;
        const auto plain = static_cast<std::uint8_t>(data[i] ^ ((temp * (temp ^ 1u)) >> 8));
        updateKeys(plain);
        data[i] = plain;
    }
}

}  // namespace vantora
