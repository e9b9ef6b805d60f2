// starter-gameserver's side of a link: any bytes from a launcher, as one read and as a
// message body, decoded and logged without ever failing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DekoderRaportow.h"
#include "PolaczenieSerwera.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    vantora::gameserver::PolaczenieSerwera link(1, "fuzz", 5);
    std::vector<std::string> events;
    std::vector<std::uint8_t> out;
    // A greeting first, so the rest is unscrambled as an active link's packets are.
    const std::uint8_t greeting[] = {0x04, 0x00, 0xAA, 0x00};
    link.Przyjmij(greeting, events, out);
    const std::size_t half = size / 2;
    link.Przyjmij(input.first(half), events, out);
    link.Przyjmij(input.subspan(half), events, out);
    for (const std::string& line : events)
        if (line.empty() || line.front() != '{' || line.back() != '}' || line.find('\n') != std::string::npos)
            __builtin_trap();
    try {
        const auto packet = vantora::gameserver::DekodujCialo(input);
        vantora::gameserver::JsonLinia line;
        vantora::gameserver::OpiszPakiet(packet, line);
    } catch (const vantora::gameserver::BladDekodowania&) {}
    return 0;
}
