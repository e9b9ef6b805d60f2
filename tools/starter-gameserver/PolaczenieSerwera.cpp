/*
 * Feeds each read of one launcher link through the packet splitter, turns every whole packet into
 * one JSON event line, and appends the server's answers to the caller's output buffer. Przyjmij
 * drains complete packets into Pakiet, which unscrambles a body once the link is active (unless it
 * is a plain greeting), decodes it and logs it. The first plain greeting that arrives before
 * anything was sent is answered through Zadanie. Zadanie sets aktywne_, so from then on outgoing
 * bodies are scrambled and incoming non-greeting bodies are unscrambled. Splitter drops and
 * decoding failures become "malformed" events, and the link stays open.
 */
#include "PolaczenieSerwera.h"

#include "BuforIdentyfikatora.h"

namespace vantora::gameserver {

namespace {

// Matches exactly the two-byte bodies AA 00 and AA 01; anything longer, or with another second
// byte, is treated as scrambled once the link is active.
bool JawnePowitanie(std::span<const std::uint8_t> body) {
    return body.size() == 2 && body[0] == 0xAA && (body[1] == 0x00 || body[1] == 0x01);
}

// The first bytes of a bad packet, enough to recognise it in the log.
std::string Poczatek(std::span<const std::uint8_t> bytes) {
    // At most 32 bytes are shown: a 10-byte input is shown whole, a 100-byte one only its first 32
    // bytes.
    constexpr std::size_t kPokazane = 32;
    return link::PostacSzesnastkowa(bytes.first(std::min(bytes.size(), kPokazane)));
}

}  // namespace

// An empty type leaves the "type" field out, so OpiszPakiet can add its own fields right after
// link and peer; callers chain more fields and close the object with Tekst.
JsonLinia PolaczenieSerwera::Zdarzenie(std::string_view type) const {
    JsonLinia line;
    line.Pole("link", static_cast<std::int64_t>(id_)).Pole("peer", peer_);
    if (!type.empty()) line.Pole("type", type);
    return line;
}

void PolaczenieSerwera::Przyjmij(std::span<const std::uint8_t> bytes, std::vector<std::string>& events,
                                 std::vector<std::uint8_t>& out, std::vector<PakietStartera>* decoded) {
    // The splitter's drop count before this read; any change while draining means a length field
    // below 3 was met in this read.
    const std::size_t droppedBefore = dzielnik_.Zgubione();
    // Captured before Dopisz, so the malformed event shows the first bytes of this read as they
    // arrived.
    const std::string head = Poczatek(bytes);
    dzielnik_.Dopisz(bytes);
    while (true) {
        const bool whole = dzielnik_.NastepnyPakiet(pakiet_);
        // On a drop, one event is logged and draining stops; whatever the splitter still holds is
        // drained on the next call.
        if (dzielnik_.Zgubione() != droppedBefore) {
            events.push_back(Zdarzenie("malformed").Pole("reason", "length field below 3").Pole("bytes", head).Tekst());
            break;
        }
        if (!whole) break;
        Pakiet(pakiet_, events, out, decoded);
    }
}

void PolaczenieSerwera::Pakiet(std::vector<std::uint8_t>& packet, std::vector<std::string>& events,
                               std::vector<std::uint8_t>& out, std::vector<PakietStartera>* decoded) {
    // Skips the 2-byte length field; the body is unscrambled in place inside pakiet_.
    std::span<std::uint8_t> body = std::span<std::uint8_t>(packet).subspan(2);
    const bool plainGreeting = JawnePowitanie(body);
    // Taken before unscrambling, so a malformed event shows the packet as received, length field
    // included.
    const std::string scrambled = Poczatek(packet);
    if (aktywne_ && !plainGreeting) link::Odszyfruj(body, kluczOdbioru_);
    try {
        const PakietStartera message = DekodujCialo(body);
        JsonLinia line = Zdarzenie("");
        OpiszPakiet(message, line);
        events.push_back(line.Tekst());
        if (decoded) decoded->push_back(message);
    } catch (const BladDekodowania& error) {
        events.push_back(Zdarzenie("malformed").Pole("reason", error.what()).Pole("bytes", scrambled).Tekst());
        return;
    }
    // Only a plain greeting that arrives before the server has sent anything triggers the first
    // request; once Zadanie sets aktywne_, later greetings are logged but not answered.
    if (plainGreeting && !aktywne_) Zadanie(firstRequest_, events, out);
}

void PolaczenieSerwera::Zadanie(std::uint8_t code, std::vector<std::string>& events, std::vector<std::uint8_t>& out) {
    // The one-byte body is scrambled in place only when the link is already active, so the first
    // packet goes out plain.
    std::uint8_t body = code;
    const bool plain = !aktywne_;
    if (aktywne_) link::Zaszyfruj(std::span<std::uint8_t>(&body, 1), kluczWysylki_);
    aktywne_ = true;
    // A whole request is three bytes: the length field 03 00, then the body.
    out.insert(out.end(), {0x03, 0x00, body});
    // "plain" records whether this packet went out unscrambled, which holds only for the link's
    // first packet.
    events.push_back(Zdarzenie("request").Pole("code", std::int64_t{code}).Pole("plain", plain).Tekst());
}

}  // namespace vantora::gameserver
