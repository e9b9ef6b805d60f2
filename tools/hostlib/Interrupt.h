// Ctrl-C and termination requests for long runs: the first request is noted
// and the run stops at its next file, so its clean-up (the staging folder of a
// publish, the scratch folder of a verify) still happens; a second request ends
// the process at once.
#pragma once

namespace vantora::host {

// Installs the handlers for SIGINT and SIGTERM.
void CatchInterrupts();
bool InterruptRequested();
// Throws HostError when a request is pending.
void StopIfInterrupted();

}  // namespace vantora::host
