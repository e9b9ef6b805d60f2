// The game server's side of one launcher link, free of sockets: what arrives is fed
// in, the events decoded come out as JSON lines and the bytes to answer with are
// appended to an output buffer.
//
// Protocol, the mirror of the launcher's:
// - The server's first packet is plain: it answers the first greeting with a request
//   of the configured code (or sends a requested code plain if it speaks first).
//   Every later server packet is scrambled with the server's send key.
// - Launcher packets are scrambled once the launcher has seen that first packet. A
//   greeting still in flight is plain: a plain greeting body (AA 00, AA 01) can never
//   be a scrambled one (that would need the body AA AA), so it is read as plain and
//   leaves the receive key alone.
// - Malformed input (a length below 3, a body that is no well-formed message) is
//   reported as a "malformed" event and never ends the link.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DekoderRaportow.h"
#include "DzielnikPakietow.h"
#include "Szyfrowanie.h"

namespace vantora::gameserver {

class PolaczenieSerwera {
public:
    // `firstRequest`: the code of the plain first packet that answers the first greeting.
    PolaczenieSerwera(std::uint64_t id, std::string peer, std::uint8_t firstRequest)
        : id_(id), peer_(std::move(peer)), firstRequest_(firstRequest) {}

    // Handles one read. Every decoded packet also lands in `decoded` when given.
    void Przyjmij(std::span<const std::uint8_t> bytes, std::vector<std::string>& events, std::vector<std::uint8_t>& out,
                  std::vector<PakietStartera>* decoded = nullptr);
    // Appends a request packet with `code` to `out` and its event to `events`.
    void Zadanie(std::uint8_t code, std::vector<std::string>& events, std::vector<std::uint8_t>& out);

    // The start of an event line of this link: {"link":id,"peer":"..."
    JsonLinia Zdarzenie(std::string_view type) const;

    std::uint64_t Id() const { return id_; }
    bool Aktywne() const { return aktywne_; }

private:
    void Pakiet(std::vector<std::uint8_t>& packet, std::vector<std::string>& events, std::vector<std::uint8_t>& out,
                std::vector<PakietStartera>* decoded);

    std::uint64_t id_;
    std::string peer_;
    std::uint8_t firstRequest_;
    bool aktywne_ = false;  // the server's first packet has gone out
    link::Klucz kluczWysylki_{};
    link::Klucz kluczOdbioru_{};
    link::DzielnikPakietow dzielnik_;
    std::vector<std::uint8_t> pakiet_;
};

}  // namespace vantora::gameserver
