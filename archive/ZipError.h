// The one exception the update archive reader raises. Callers catch it around the
// whole open/extract/close sequence and show their own status text; the kind lets
// a caller (or a test) tell the failures apart without parsing the message.
#pragma once

#include <stdexcept>
#include <string>

namespace vantora {

class EZipError : public std::runtime_error {
public:
    enum class Kind {
        NotZip,  // no end-of-central-directory record
        Damaged,  // the structure contradicts itself or runs past the data
        Unsupported,  // ZIP64, spanning, strong encryption, a method other than stored/deflate
        WrongPassword,  // the check byte of an encrypted entry does not match
        UnsafeName,  // a name that leaves the base folder, clashes with another, or is a link
        BadEntry,  // an entry's data fails its CRC or its declared size
        CannotWrite,  // the file system refused a folder or file
        NotReady,  // an operation used out of order (no archive open, no base folder)
    };

    EZipError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace vantora
