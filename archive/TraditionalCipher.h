// The traditional PKWARE stream cipher (APPNOTE 6.1), decryption side only.
// Each encrypted entry starts with a 12-byte header; after decrypting it, its last
// byte must equal the entry's check byte, which tells a wrong password (with a
// 1-in-256 chance of a false pass, caught later by the entry's CRC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantora {

class TraditionalCipher {
public:
    static constexpr std::size_t kHeaderSize = 12;

    explicit TraditionalCipher(std::string_view password);

    // Decrypts in place, continuing the key stream from the previous call.
    void decrypt(std::uint8_t* data, std::size_t size);

private:
    void updateKeys(std::uint8_t plain);

    std::uint32_t key0_ = 0x12345678u;
    std::uint32_t key1_ = 0x23456789u;
    std::uint32_t key2_ = 0x34567890u;
};

}  // namespace vantora
