#include "UpdateWorkerFactory.h"

#include <string>

#include "ProcessState.h"
#include "StarterConfig.h"
#include "UpdateWorker.h"
#include "Win32OsServices.h"

namespace vantora::win32 {

std::shared_ptr<update::OsServices> MakeOsServices(HWND owner) {
    auto os = std::make_shared<update::win32::Win32OsServices>();
    os->SetOwnerWindow(owner);
    return os;
}

std::shared_ptr<update::TPobieranie> MakeUpdateWorker(update::WindowContract& okno, update::OsServices& os) {
    // The start-up check begins at the bootstrap address this build was made with.
    return std::make_shared<update::UpdateWorker>(okno, os, Process(), std::string(config::kBootstrapUrl));
}

}  // namespace vantora::win32
