/*
 * Owns the launcher's popup window and turns its messages into calls on the event manager and the
 * owner. The constructor registers the class, and Create centres the window and passes this to it.
 * WindowProc finds the object through GWLP_USERDATA, which is set on WM_NCCREATE and cleared on
 * WM_NCDESTROY. InstallHandOff subclasses the window so the second-instance message brings it
 * forward and everything else is passed on; RestoreProcedure undoes that. Presses take the mouse
 * capture, so the release arrives even outside the window.
 */
#include "MainWindow.h"

#include <cstring>
#include <string>

#include "InstanceHandoff.h"
#include "Win32Error.h"

namespace vantora::win32 {

namespace {

constexpr const char* kWindowClass = "TStarter";

// Process-wide: the procedure the hand-off replacement passes everything else to, and
// the registered hand-off message's number.
WNDPROC g_previousWindowProc = nullptr;
UINT g_handOffMessage = 0;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // CS_DBLCLKS makes the system send the DBLCLK messages that HandleMessage reports as
    // double-clicks.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.lpszClassName = kWindowClass;
    // An already registered class is accepted, so a second MainWindow does not throw here.
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        ThrowLastError("Registering the main window class");
}

// Casting through short keeps negative coordinates while the mouse is captured left of or above
// the window: 0xFFFF becomes -1.
shell::Point PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, shell::EventManager& events, MainWindowOwner& owner)
    : instance_(instance), events_(events), owner_(owner) {
    RegisterWindowClass(instance_, &MainWindow::WindowProc);
}

MainWindow::~MainWindow() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}

void MainWindow::Create(const char* caption, int width, int height) {
    // Centres on the primary screen: a 1920-pixel screen and an 800-pixel window give left 560.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const HWND window = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, caption, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                        left, top, width, height, nullptr, nullptr, instance_, this);
    if (window == nullptr) ThrowLastError("Creating the main window");
    window_ = window;
}

void MainWindow::InstallHandOff() {
    g_handOffMessage = RegisterWindowMessageA(kHandOffMessageName);
    // Keeps the previous procedure so that HandOffProc can forward to it and RestoreProcedure can
    // put it back.
    g_previousWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::HandOffProc)));
}

void MainWindow::RestoreProcedure() {
    // Returns when no hand-off procedure is installed, so a second call does nothing.
    if (g_previousWindowProc == nullptr) return;
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previousWindowProc));
    g_previousWindowProc = nullptr;
}

bool MainWindow::CursorOverWindow(shell::Point& point) const {
    POINT cursor{};
    if (window_ == nullptr || !GetCursorPos(&cursor)) return false;
    // WindowFromPoint rules out a point where another window covers this one.
    if (WindowFromPoint(cursor) != window_ || !ScreenToClient(window_, &cursor)) return false;
    point = {cursor.x, cursor.y};
    return true;
}

void MainWindow::BeginDrag() {
    // The press is forgotten and the capture released before the system's modal move loop starts,
    // so the press is not completed when the drag ends.
    events_.ForgetPress();
    ReleaseCapture();
    // SC_MOVE | HTCAPTION makes the system move the window as if its caption were being dragged.
    SendMessageA(window_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void MainWindow::AfterPress() {
    // Capture is taken only when the event manager recorded a press.
    if (events_.Pressed() && window_ != nullptr) SetCapture(window_);
}

void MainWindow::AfterRelease() {
    if (window_ != nullptr && GetCapture() == window_) ReleaseCapture();
}

LRESULT CALLBACK MainWindow::HandOffProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A message number of 0 means InstallHandOff has not registered one yet.
    if (message == g_handOffMessage && g_handOffMessage != 0) {
        BringToForeground(window);
        return 0;
    }
    return CallWindowProcA(g_previousWindowProc, window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE or after WM_NCDESTROY go to the default procedure.
    if (self == nullptr || self->window_ == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    // No exception may leave a window procedure, so any exception is reported and the message is
    // answered with 0.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        ReportException(window, "a window event");
        return 0;
    }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    using shell::MouseButton;
    switch (message) {
        case WM_COPYDATA: {
            const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The parameter is read (bounded by the sender's size) and otherwise unused.
            std::string parameter;
            if (record != nullptr && record->lpData != nullptr) {
                const char* text = static_cast<const char*>(record->lpData);
                // strnlen bounds the read by cbData, so an unterminated buffer is read no further
                // than its stated size.
                parameter.assign(text, strnlen(text, record->cbData));
            }
            return kCopyDataAnswer;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // Validates the update region so that WM_PAINT stops repeating, then leaves the
            // drawing to the owner.
            BeginPaint(window_, &paint);
            EndPaint(window_, &paint);
            owner_.OnPaint();
            return 0;
        }
        case WM_MOUSEMOVE:
            // TrackMouseEvent is armed once per entry; WM_MOUSELEAVE clears the flag so the next
            // move arms it again.
            if (!trackingLeave_) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
                trackingLeave_ = TrackMouseEvent(&track) != FALSE;
            }
            events_.MouseMove(PointOf(lParam));
            return 0;
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            events_.MouseLeftWindow();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: {
            const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
            const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
            const MouseButton button = left ? MouseButton::Left : right ? MouseButton::Right : MouseButton::Middle;
            const bool doubleClick =
                message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
            // The second press of a double-click arrives as a DBLCLK message in place of the down
            // message.
            events_.ButtonDown(button, PointOf(lParam), doubleClick);
            AfterPress();
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const MouseButton button = message == WM_LBUTTONUP   ? MouseButton::Left
                                       : message == WM_RBUTTONUP ? MouseButton::Right
                                                                 : MouseButton::Middle;
            events_.ButtonUp(button, PointOf(lParam));
            AfterRelease();
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Capture moving to another window, or to none, drops the pending press; capture
            // moving to this window keeps it.
            if (reinterpret_cast<HWND>(lParam) != window_) events_.ForgetPress();
            return 0;
        // Closing is left to the owner; returning 0 skips DefWindowProc, which would destroy the
        // window.
        case WM_CLOSE: owner_.OnCloseRequest(); return 0;
        case WM_DESTROY:
            owner_.OnDestroy();
            // Destroying the main window ends the message loop.
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            const HWND window = window_;
            // Clearing the pointer makes any later messages go to the default procedure.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            return DefWindowProcA(window, message, wParam, lParam);
        }
        default:
            // Messages the owner handles are answered with 0; the rest go to DefWindowProc.
            if (owner_.OnMessage(message, wParam, lParam)) return 0;
            return DefWindowProcA(window_, message, wParam, lParam);
    }
}

}  // namespace vantora::win32
