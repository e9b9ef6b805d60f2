#pragma once
// The main window's system side: its class, its handle, its window procedure and the
// replacement procedure that answers the single-instance hand-off. Mouse messages go to
// the event manager (which decides what they mean) after the system's part of capture
// and leave tracking is done here; the rest goes to the window's owner.
//
// Contract:
// - Create makes the hidden top-level window (throws Win32Error). The handle becomes
//   null once the system has destroyed the window.
// - A double-click message is a press that the event manager never counts as a click.
// - WM_COPYDATA is answered with kCopyDataAnswer; its text is read no further than the
//   sender's size.
// - An exception that escapes the owner's handling of one message is shown in a message
//   box; the window carries on.
// - InstallHandOff replaces the window procedure with one that brings the window to the
//   front on the registered hand-off message and passes everything else on;
//   RestoreProcedure puts the previous one back. One main window per process.
#include <windows.h>

#include "EventManager.h"

namespace vantora::win32 {

class MainWindowOwner {
public:
    virtual ~MainWindowOwner() = default;
    virtual void OnPaint() = 0;
    virtual void OnCloseRequest() = 0;
    virtual void OnDestroy() = 0;
    // Timer, socket and other messages the window itself does not handle; true when taken.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class MainWindow {
public:
    MainWindow(HINSTANCE instance, shell::EventManager& events, MainWindowOwner& owner);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void Create(const char* caption, int width, int height);
    HWND Handle() const { return window_; }

    void InstallHandOff();
    void RestoreProcedure();

    // The cursor in window coordinates when it lies over this window (and no other
    // window covers it there).
    bool CursorOverWindow(shell::Point& point) const;
    // Hands the mouse to the system's move loop (left press on the background).
    void BeginDrag();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK HandOffProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void AfterPress();
    void AfterRelease();

    HINSTANCE instance_;
    shell::EventManager& events_;
    MainWindowOwner& owner_;
    HWND window_ = nullptr;
    bool trackingLeave_ = false;
};

}  // namespace vantora::win32
