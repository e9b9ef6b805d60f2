// The compression units' exceptions: one class per unit, each carrying one of the
// unit's fixed English messages.
//   ELzrw1Exception     - the packed stream container (Tlzrw1, TPaker)
//   ELzrw1KHCompressor  - the LZRW1/KH block codec (TLZR)
//   ElzhException       - the LZH codec (TLZH)
#pragma once

#include <stdexcept>

namespace vantora {

class ELzrw1Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ELzrw1KHCompressor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ElzhException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vantora
