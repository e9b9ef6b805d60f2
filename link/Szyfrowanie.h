// The scrambling of packet bodies on an active link, shared by the launcher's link
// object and the reference game-server peer (which runs the same two steps with
// the directions swapped: what one side scrambles the other unscrambles).
//
// Contract: both operations work in place on exactly the body given and then add
// its length, modulo 2^32, to bytes 8 to 11 of the key (little-endian); no other key
// byte ever changes, so a fresh key is all zeros and its counter says how many body
// bytes went through it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vantora::link {

using Klucz = std::array<std::uint8_t, 16>;

// Chains every byte with the previous scrambled byte and the key.
void Zaszyfruj(std::span<std::uint8_t> body, Klucz& key);

// Undoes Zaszyfruj made with a key in the same state.
void Odszyfruj(std::span<std::uint8_t> body, Klucz& key);

// Bytes 8 to 11 of the key: the count of body bytes that went through it.
std::uint32_t LicznikKlucza(const Klucz& key);

}  // namespace vantora::link
