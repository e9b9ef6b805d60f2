/*
 * Turns the exception being handled at an entry point into a text and passes it to the presenter.
 * The presenter is a message box by default and is held atomically, so tests can swap it.
 */
#include "ErrorReport.h"

#include <atomic>
#include <exception>

namespace vantora::win32 {

namespace {
void ShowInMessageBox(HWND owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), "Vantora Starter", MB_OK | MB_ICONERROR);
}

std::atomic<ErrorPresenter> g_presenter{&ShowInMessageBox};
}  // namespace

ErrorPresenter SetErrorPresenter(ErrorPresenter presenter) {
    return g_presenter.exchange(presenter != nullptr ? presenter : &ShowInMessageBox);
}

void ReportException(HWND owner, const char* where) noexcept {
    std::string text;
    try {
        // Rethrows the current exception so the catch blocks below can pick its text.
        throw;
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
        text = std::string("Unexpected error in ") + where + ".";
    }
    g_presenter.load()(owner, text);
}

}  // namespace vantora::win32
