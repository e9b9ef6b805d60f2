// FileError: the file layer's error (a file that cannot be opened, created,
// read or written). Its message names the operation and the file.
#pragma once

#include <stdexcept>
#include <string>

namespace vantora {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vantora
