#pragma once
// What the window's update workers run against in the program: the Windows OS services and
// the real update worker.
//
// Contract:
// - MakeOsServices: the Windows implementation, its folder dialog owned by `owner`.
// - MakeUpdateWorker: an update::UpdateWorker (created suspended, mode not set) over the
//   window contract, `os`, the process-wide values and this build's bootstrap address.
//   `okno` and `os` must outlive the worker: the window hands them to the worker's thread.
#include <windows.h>

#include <memory>

#include "OsServices.h"
#include "PobieranieUnit.h"
#include "WindowContract.h"

namespace vantora::win32 {

std::shared_ptr<update::OsServices> MakeOsServices(HWND owner);

std::shared_ptr<update::TPobieranie> MakeUpdateWorker(update::WindowContract& okno, update::OsServices& os);

}  // namespace vantora::win32
