// The reference game server: accepts launcher links on one TCP address, answers each
// first greeting with a plain first packet, sends requests 5 and 6 on a schedule or on
// command, and writes every event as one JSON line.
//
// Contract:
// - One thread, one epoll set: any number of links, each read and written without
//   blocking; a link that cannot take its requests yet keeps them buffered, up to
//   64 KiB, past which further requests to it are dropped and logged.
// - Malformed input is logged and never ends the server or the link; a link ends when
//   its peer closes it or a socket error occurs ("closed" event).
// - Command lines (from the command descriptor): "5" or "6" to every link that has
//   greeted, "5 <link>" or "6 <link>" to one, "list" for the open links, "quit".
//   Any other code 0-255 is sent as well (for testing a launcher's "other" branch).
// - Zakoncz may be called from any thread or a signal handler.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PolaczenieSerwera.h"

namespace vantora::gameserver {

struct UstawieniaSerwera {
    std::string adres = "127.0.0.1";
    std::uint16_t port = 7777;
    std::uint8_t pierwszeZadanie = 5;
    int statusCoMs = 0;  // 0: request 5 only on command
    int historiaCoMs = 0;  // 0: request 6 only on command
};

class SerwerGry {
public:
    using Wyjscie = std::function<void(const std::string& line)>;
    SerwerGry(UstawieniaSerwera settings, Wyjscie output);
    ~SerwerGry();
    SerwerGry(const SerwerGry&) = delete;
    SerwerGry& operator=(const SerwerGry&) = delete;

    // Binds and listens; returns the port bound (useful with port 0). Throws
    // std::system_error when the address cannot be used.
    std::uint16_t Otworz();
    // Runs until Zakoncz or "quit". `commandFd` (-1 for none) is read for command lines;
    // its end of file only stops reading commands.
    void Uruchom(int commandFd);
    void Zakoncz();

private:
    struct Lacze {
        int fd = -1;
        std::unique_ptr<PolaczenieSerwera> protokol;
        std::vector<std::uint8_t> doWyslania;
        bool czekaNaZapis = false;
    };

    void Przyjmij();
    void Czytaj(Lacze& link);
    void Pisz(Lacze& link);
    void Zamknij(std::uint64_t id, const char* reason);
    void Polecenie(const std::string& line);
    void Rozeslij(std::uint8_t code);
    void Wyslij(Lacze& link, std::uint8_t code);
    void Wypisz(std::vector<std::string>& events);
    void Zainteresowanie(Lacze& link, std::uint64_t id);

    UstawieniaSerwera ustawienia_;
    Wyjscie wyjscie_;
    int epoll_ = -1;
    int nasluch_ = -1;
    int budzik_[2] = {-1, -1};  // self-pipe for Zakoncz
    bool nasluchWstrzymany_ = false;
    std::uint64_t nastepneId_ = 1;
    std::map<std::uint64_t, Lacze> lacza_;
    std::string polecenia_;  // a command line not yet ended
    std::vector<std::string> zdarzenia_;
};

}  // namespace vantora::gameserver
