/*
 * Computes the list checksum ("Suma") over bytes in memory or over a whole file, and defines the
 * 256-entry lookup table that KrokSumy uses. Both SumaDanych and SumaPliku start from kSumaStart,
 * carry the state through KrokiSumy and XOR kSumaStart back in at the end. The result is cast to a
 * signed 32-bit value. Because the start value equals the final mask, empty input gives 0.
 */
#include "CRCUnit.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "SharedFileReader.h"

namespace vantora {

// clang-format off
const std::array<std::uint32_t, 256> kTablicaSumy = {
    0xB69A8ED0u, 0x41308E15u, 0x6FE61E6Eu, 0x42A7D42Bu,
    0xD80DD4DCu, 0xE8EF1C51u, 0x49D5D59Au, 0x38291807u,
    0x49719828u, 0x0AF51CCDu, 0xF013C806u, 0x5BBE8423u,
    0x47FB24B4u, 0xB47D0B89u, 0xACB461B2u, 0x077E347Fu,
    0xDC890680u, 0x320FA485u, 0x5F534E9Eu, 0x3E22851Bu,
    0x0C2F098Cu, 0x323FE3C1u, 0x1ABF7ACAu, 0x6F6611F7u,
    0x1E0239D8u, 0x52A7053Du, 0xD5E71236u, 0x9C9FB713u,
    0xC224E364u, 0x132084F9u, 0x1C0380E2u, 0x799E906Fu,
    0x26129230u, 0x6B461EF5u, 0xE80572CEu, 0x65C5FA0Bu,
    0x422C123Cu, 0x7E2BCF31u, 0x1740D3FAu, 0x59698FE7u,
    0xEC836F88u, 0x285BD1ADu, 0x1F58D066u, 0x23692E03u,
    0x7CE7F614u, 0x6412A269u, 0xF36BD412u, 0x930CF05Fu,
    0x0E3231E0u, 0xBFBAFD65u, 0x447F8AFEu, 0x6A2132FBu,
    0xA8CFEEECu, 0x62A9DEA1u, 0x892CE12Au, 0x335291D7u,
    0xE2903938u, 0x5C1A821Du, 0x788C0296u, 0x58C9E8F3u,
    0xBFAF5CC4u, 0x386A63D9u, 0xE4605B42u, 0x1708544Fu,
    0xE122E590u, 0x18953FD5u, 0x1E84972Eu, 0x28032FEBu,
    0x4C259F9Cu, 0xC7F11211u, 0x5596A25Au, 0x428017C7u,
    0x570396E8u, 0x8C2A168Du, 0x94E3A8C6u, 0xC9B0E7E3u,
    0x87261774u, 0xAB7EC949u, 0x53941672u, 0x490FBC3Fu,
    0x6C5FAD40u, 0xE53BE645u, 0xBF17975Eu, 0x987AF0DBu,
    0xC578244Cu, 0x58786981u, 0x2CD1178Au, 0xC49121B7u,
    0x79F88898u, 0x95118EFDu, 0x5F02C2F6u, 0x174D2AD3u,
    0x35372624u, 0xD2E6D2B9u, 0x88FA05A2u, 0xDCE2282Fu,
    0xAEA388F0u, 0x8B55F0B5u, 0x3E7B8B8Eu, 0xC0D775CBu,
    0xEB527CFCu, 0xF0F6E4F1u, 0xBA6F40BAu, 0xDF64AFA7u,
    0x04CA0E48u, 0x0197EB6Du, 0x28CC5126u, 0xE70DB1C3u,
    0x410D88D4u, 0x2E798029u, 0xDFC528D2u, 0xE67E981Fu,
    0x87E978A0u, 0xD6CA5F25u, 0xB43373BEu, 0xA2A7BEBBu,
    0x817FA9ACu, 0x10638461u, 0xD5441DEAu, 0x9119C197u,
    0xEA1327F8u, 0x7AC42BDDu, 0xDB635356u, 0xD2A17CB3u,
    0xE7143F84u, 0x184DD199u, 0xF6688002u, 0xCA240C0Fu,
    0x696C7C50u, 0x69C03195u, 0x67024FEEu, 0x2BBACBABu,
    0xE90AAA5Cu, 0x47F547D1u, 0xAF62AF1Au, 0xA00F5787u,
    0x05AED5A8u, 0x37DD504Du, 0x272AC986u, 0x57F78BA3u,
    0xD8F64A34u, 0x34BAC709u, 0xDE970B32u, 0x2C5183FFu,
    0x05A79400u, 0x2C9E6805u, 0xFCEB201Eu, 0x261F9C9Bu,
    0xD03E7F0Cu, 0xAB232F41u, 0x061DF44Au, 0x8AE47177u,
    0xCCB81758u, 0x6E6A58BDu, 0xB3C5B3B6u, 0xC93EDE93u,
    0xED9EA8E4u, 0xE2576079u, 0x4D43CA62u, 0xE1C5FFEFu,
    0x0055BFB0u, 0xBE0C0275u, 0xAB30E44Eu, 0x2825318Bu,
    0xE2A627BCu, 0x3FA43AB1u, 0x5208ED7Au, 0x78780F67u,
    0xFD89ED08u, 0xC232452Du, 0x501711E6u, 0x3CE67583u,
    0xD1385B94u, 0xA9FA9DE9u, 0xCAA1BD92u, 0xDF807FDFu,
    0x9E71FF60u, 0xE2F000E5u, 0x66569C7Eu, 0x845A8A7Bu,
    0x790CA46Cu, 0x6D6F6A21u, 0xF6F69AAAu, 0x27E93157u,
    0x4FBF56B8u, 0xB53C159Du, 0x2241E416u, 0x7D9D5073u,
    0xB52E6244u, 0xAEBB7F59u, 0xE223E4C2u, 0x2AC003CFu,
    0x76375310u, 0xF6716355u, 0x121F48AEu, 0x398EA76Bu,
    0x497CF51Cu, 0x6EBBBD91u, 0x73F9FBDAu, 0xE096D747u,
    0x24335468u, 0x17CECA0Du, 0xD7A92A46u, 0xFA526F63u,
    0x002BBCF4u, 0x1DF104C9u, 0x527D3FF2u, 0xC9038BBFu,
    0x1F20BAC0u, 0x59F729C5u, 0xB18DE8DEu, 0xE2D0885Bu,
    0x174219CCu, 0xC0003501u, 0x9366110Au, 0x62200137u,
    0x3500E618u, 0x7871627Du, 0xD4EFE476u, 0xB634D253u,
    0xFE1B6BA4u, 0x9F322E39u, 0x3DA0CF22u, 0xB00A17AFu,
    0xE1E93670u, 0xE5285435u, 0x96E57D0Eu, 0xA76F2D4Bu,
    0x62E7127Cu, 0x8FF3D071u, 0x9ACDDA3Au, 0xD463AF27u,
    0x45830BC8u, 0x93EADEEDu, 0x65F912A6u, 0x38B37943u,
    0x90286E54u, 0xC455FBA9u, 0x58C19252u, 0xB5D2A79Fu,
    0x688BC620u, 0x55EBE2A5u, 0x93A9053Eu, 0x2AF9963Bu,
    0x1A36DF2Cu, 0x2F8D8FE1u, 0x7B04576Au, 0xB780E117u,
    0xD254C578u, 0xC5423F5Du, 0xEDE7B4D6u, 0x7D7D6433u,
    0xDCBDC504u, 0x79736D19u, 0x1C528982u, 0x809C3B8Fu,
};
// clang-format on

// One lookup per byte, as defined. A composed 65,536-entry table of two steps was
// measured slower: its 256 KB no longer fits the first-level cache, and the chain
// of dependent lookups is what bounds the speed, not the number of them.
std::uint32_t KrokiSumy(std::uint32_t state, std::span<const std::uint8_t> bytes) {
    // Each byte's step depends on the state left by the previous byte, so the bytes must be fed
    // strictly in order. Splitting the input into blocks does not change the result.
    for (std::uint8_t byte : bytes) state = KrokSumy(byte, state);
    return state;
}

// For an empty span the loop does nothing, so the result is kSumaStart ^ kSumaStart = 0. States of
// 0x80000000 or above become negative in the signed result.
std::int32_t SumaDanych(std::span<const std::uint8_t> bytes) {
    return static_cast<std::int32_t>(KrokiSumy(kSumaStart, bytes) ^ kSumaStart);
}

// Gives the same value as SumaDanych over the whole file content, while holding only one kSumaBlok
// buffer in memory.
std::int32_t SumaPliku(const std::filesystem::path& path) {
    // Opened with shared access, so other processes may read and write the file meanwhile.
    const FileHandle file = openForSharedReading(path);
    // errno is read right after the failed open, so the thrown error carries the reason the open
    // failed.
    if (!file) {
        throw std::filesystem::filesystem_error("cannot open file", path,
                                                std::error_code(errno, std::generic_category()));
    }
    // The buffer is allocated once and reused for every block.
    std::vector<std::uint8_t> buffer(kSumaBlok);
    std::uint32_t state = kSumaStart;
    for (;;) {
        // A read shorter than the buffer means end of file or an error. A file whose size is an
        // exact multiple of 102400 ends with a read of 0 bytes, and that empty block leaves the
        // state unchanged.
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        state = KrokiSumy(state, {buffer.data(), got});
        if (got < buffer.size()) break;
    }
    // ferror tells a read failure apart from a normal end, which also gives a short read.
    if (std::ferror(file.get())) {
        throw std::filesystem::filesystem_error("cannot read file", path, std::make_error_code(std::errc::io_error));
    }
    // The same final mask and signed cast as SumaDanych, so a file and its bytes in memory always
    // give the same value.
    return static_cast<std::int32_t>(state ^ kSumaStart);
}

}  // namespace vantora
