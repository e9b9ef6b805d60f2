/*
 * Computes MD5 through CryptoAPI with a temporary provider context and hash object, each released
 * by its own wrapper in reverse order of creation, even when a step throws.
 */
#include "SkrotMd5Win32.h"

#include <windows.h>
// wincrypt.h needs the types of windows.h first.
#include <wincrypt.h>

#include <algorithm>
#include <system_error>

namespace vantora::link::win32 {

namespace {

[[noreturn]] void ZglosBladSystemu(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

class Dostawca {
public:
    Dostawca() {
        // CRYPT_VERIFYCONTEXT needs no key container, and hashing does not use one.
        if (!CryptAcquireContextA(&handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            ZglosBladSystemu("CryptAcquireContext");
    }
    ~Dostawca() { CryptReleaseContext(handle_, 0); }
    Dostawca(const Dostawca&) = delete;
    Dostawca& operator=(const Dostawca&) = delete;
    HCRYPTPROV get() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};

class Skrot {
public:
    explicit Skrot(const Dostawca& provider) {
        if (!CryptCreateHash(provider.get(), CALG_MD5, 0, 0, &handle_)) ZglosBladSystemu("CryptCreateHash");
    }
    ~Skrot() { CryptDestroyHash(handle_); }
    Skrot(const Skrot&) = delete;
    Skrot& operator=(const Skrot&) = delete;
    HCRYPTHASH get() const { return handle_; }

private:
    HCRYPTHASH handle_ = 0;
};

}  // namespace

std::array<std::uint8_t, 16> SkrotMd5Win32(std::span<const std::uint8_t> bytes) {
    // Both objects are created per call, so calls share nothing.
    const Dostawca provider;
    const Skrot hash(provider);
    // CryptHashData takes a 32-bit length; feed longer inputs in pieces.
    constexpr std::size_t kKawalek = 1u << 30;
    // Example: 3 GiB of input is fed as three 1 GiB pieces; an empty input skips the loop and
    // yields the digest of no bytes.
    for (std::size_t done = 0; done < bytes.size(); done += kKawalek) {
        const std::size_t piece = std::min(kKawalek, bytes.size() - done);
        if (!CryptHashData(hash.get(), bytes.data() + done, static_cast<DWORD>(piece), 0))
            ZglosBladSystemu("CryptHashData");
    }
    std::array<std::uint8_t, 16> digest{};
    DWORD size = static_cast<DWORD>(digest.size());
    // size must come back as 16; any other length is reported as a failure.
    if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest.data(), &size, 0) || size != digest.size())
        ZglosBladSystemu("CryptGetHashParam");
    return digest;
}

}  // namespace vantora::link::win32
