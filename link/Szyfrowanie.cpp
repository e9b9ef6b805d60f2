/*
 * Scrambles and unscrambles packet bodies with a running XOR chain over a 16-byte key, then
 * advances the key's counter by the body length. Counter bytes also take part in the XOR, so two
 * peers stay in step only if they process the same bodies in the same order.
 */
#include "Szyfrowanie.h"

namespace vantora::link {

namespace {

void DodajDoLicznika(Klucz& key, std::size_t count) {
    const std::uint32_t sum = LicznikKlucza(key) + static_cast<std::uint32_t>(count);
    for (int i = 0; i < 4; ++i) key[8 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
}

}  // namespace

std::uint32_t LicznikKlucza(const Klucz& key) {
    return static_cast<std::uint32_t>(key[8]) | (static_cast<std::uint32_t>(key[9]) << 8) |
           (static_cast<std::uint32_t>(key[10]) << 16) | (static_cast<std::uint32_t>(key[11]) << 24);
}

void Zaszyfruj(std::span<std::uint8_t> body, Klucz& key) {
    std::uint8_t chain = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Example with an all-zero key: body {1, 2} gives chain 1, then 1^2 = 3, so the result is
        // {1, 3}. Odszyfruj turns the 3 back into 3^1 = 2.
        chain = static_cast<std::uint8_t>(chain ^ body[i] ^ key[i % 16]);
        body[i] = chain;
    }
    DodajDoLicznika(key, body.size());
}

void Odszyfruj(std::span<std::uint8_t> body, Klucz& key) {
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const std::uint8_t scrambled = body[i];
        body[i] = static_cast<std::uint8_t>(scrambled ^ key[i % 16] ^ previous);
        previous = scrambled;
    }
    DodajDoLicznika(key, body.size());
}

}  // namespace vantora::link
