/*
 * Hands out the single ProcessState, a function-local static built on first call.
 */
#include "ProcessState.h"

namespace vantora {

ProcessState& Process() {
    static ProcessState state;
    return state;
}

}  // namespace vantora
