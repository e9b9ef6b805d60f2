#include "Starter.h"

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ButtonLogic.h"
#include "Composer.h"
#include "InstanceHandoff.h"
#include "PictureResources.h"
#include "ProcessState.h"
#include "StarterConfig.h"
#include "PobieranieUnit.h"
#include "StarterWindowContract.h"
#include "Texts.h"
#include "Win32Error.h"

namespace vantora::win32 {

using shell::Element;
using shell::ElementKind;

namespace {

constexpr const char* kWindowClass = "TStarter";

// Process-wide: the procedure the hand-off replacement passes everything else to, and
// the registered hand-off message's number.
WNDPROC g_previousWindowProc = nullptr;
UINT g_handOffMessage = 0;

size_t Index(Element element) { return static_cast<size_t>(element); }

void BlendPictureInto(uint8_t* bits, int width, int height, const Picture& picture, int left, int top, int visibleWidth,
                      int visibleHeight) {
    const int columns = std::min(picture.width, visibleWidth);
    const int rows = std::min(picture.height, visibleHeight);
    for (int y = 0; y < rows; ++y) {
        const int destinationY = top + y;
        if (destinationY < 0 || destinationY >= height) continue;
        for (int x = 0; x < columns; ++x) {
            const int destinationX = left + x;
            if (destinationX < 0 || destinationX >= width) continue;
            const uint8_t* source = picture.At(x, y);
            uint8_t* destination = bits + (static_cast<size_t>(destinationY) * width + destinationX) * 4;
            const unsigned alpha = source[3];
            // Straight-alpha source over the opaque panel: destination = s*a + d*(1-a).
            destination[0] = static_cast<uint8_t>((source[2] * alpha + destination[0] * (255 - alpha) + 127) / 255);
            destination[1] = static_cast<uint8_t>((source[1] * alpha + destination[1] * (255 - alpha) + 127) / 255);
            destination[2] = static_cast<uint8_t>((source[0] * alpha + destination[2] * (255 - alpha) + 127) / 255);
            destination[3] = 255;
        }
    }
}

std::string LowerCase(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Executable path of a running process, "" when it has ended or cannot be asked.
std::string ProcessPath(int32_t pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return {};
    char path[MAX_PATH * 2];
    DWORD size = sizeof(path);
    std::string result;
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE &&
        QueryFullProcessImageNameA(process, 0, path, &size))
        result.assign(path, size);
    CloseHandle(process);
    return result;
}

shell::PictureButton ButtonOf(Element element) {
    switch (element) {
        case Element::Image_Zamknij: return shell::PictureButton::Zamknij;
        case Element::Image_Minimalizuj: return shell::PictureButton::Minimalizuj;
        case Element::Image_Start: return shell::PictureButton::Start;
        case Element::Image_Napraw: return shell::PictureButton::Napraw;
        case Element::Image_Strona: return shell::PictureButton::Strona;
        case Element::Image_Discord: return shell::PictureButton::Discord;
        default: return shell::PictureButton::Vote;
    }
}

bool IsPictureButton(Element element) {
    switch (element) {
        case Element::Image_Zamknij:
        case Element::Image_Minimalizuj:
        case Element::Image_Start:
        case Element::Image_Napraw:
        case Element::Image_Strona:
        case Element::Image_Discord:
        case Element::Image_Vote: return true;
        default: return false;
    }
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        ThrowLastError("Registering the main window class");
}

}  // namespace

TStarter::TStarter(HINSTANCE instance) : instance_(instance) {
    if (const char* log = std::getenv("VANTORA_STARTER_TIMING_LOG"); log != nullptr && *log != '\0')
        timingLog_ = std::fopen(log, "a");
    dispatcher_ = std::make_shared<UiDispatcher>();
    // Workers hold the contract beyond this window's life (they are never joined), so it
    // is made once and lives until the process ends.
    contract_ = new StarterWindowContract(dispatcher_, this);
    RegisterWindowClass(instance_, &TStarter::WindowProc);
    BuildElements();

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int left = (screenWidth - shell::kWindowWidth) / 2;
    const int top = (screenHeight - shell::kWindowHeight) / 2;
    // Created hidden: the creation steps make it layered before anything shows.
    window_ = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, std::string(shell::kWindowCaption).c_str(),
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, left, top, shell::kWindowWidth,
                              shell::kWindowHeight, nullptr, nullptr, instance_, this);
    if (window_ == nullptr) ThrowLastError("Creating the main window");
    dispatcher_->SetErrorOwner(window_);
    contract_->SetOwner(window_);
    FormCreate();
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    // Showing is the window's first paint event: it brings in what the creation steps
    // changed after their own composition (the version line).
    try {
        FormPaint();
    } catch (...) {
        ReportException(window_, "the window's first paint");
    }
}

TStarter::~TStarter() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    dispatcher_->Shutdown();
    contract_->Detach();
    if (timingLog_ != nullptr) std::fclose(timingLog_);
}

void TStarter::BuildElements() {
    for (const shell::ElementInfo& info : shell::kElements) {
        Panel* parent =
            info.parent == Element::Window ? nullptr : static_cast<Panel*>(controls_.at(Index(info.parent)).get());
        const shell::Bounds& b = info.bounds;
        std::unique_ptr<Control> control;
        switch (info.kind) {
            case ElementKind::Panel:
                control = std::make_unique<Panel>(std::string(info.name), parent, b.left, b.top, b.width, b.height);
                break;
            case ElementKind::Label: {
                const auto style = shell::Label(info.element);
                auto label =
                    std::make_unique<Label>(std::string(info.name), parent, b.left, b.top, b.width, b.height, *style);
                label->SetCaption(std::string(style->initialText));
                control = std::move(label);
                break;
            }
            case ElementKind::Image:
            case ElementKind::GaugeImage: {
                auto image = std::make_unique<Image>(std::string(info.name), parent, b.left, b.top, b.width, b.height,
                                                     info.sizeFollowsPicture);
                if (!info.picture.empty()) {
                    image->SetPicture(LoadPictureResource(instance_, std::string(info.picture)));
                    image->SetPictureName(std::string(info.picture));
                }
                control = std::move(image);
                break;
            }
        }
        control->SetEnabled(info.initiallyEnabled);
        controls_.at(Index(info.element)) = std::move(control);
    }
    auto lastComposition = [this] { return lastComposition_; };
    gaugeFile_ = std::make_unique<GaugeView>(
        ImageOf(Element::Image_Plik), ImageOf(Element::Image_Plik_Postep), [this] { Compose(); }, lastComposition);
    gaugeTotal_ = std::make_unique<GaugeView>(
        ImageOf(Element::Image_Wszystko), ImageOf(Element::Image_Wszystko_Postep), [this] { Compose(); },
        lastComposition);
    WireHandlers();
}

void TStarter::WireHandlers() {
    for (const shell::ElementInfo& info : shell::kElements) {
        Control& control = ControlOf(info.element);
        if (info.dragsWindow) control.onMouseDown = [this](MouseButton button) { Image_TloMouseDown(button); };
        if (!IsPictureButton(info.element)) continue;
        auto react = [this, element = info.element](shell::MouseEvent event) {
            Image& image = ImageOf(element);
            shell::ButtonState state;
            state.enabled = image.Enabled();
            state.tag = image.Tag();
            state.applicationActive = ApplicationActive();
            const shell::MouseReaction reaction = shell::ReakcjaNaMysz(ButtonOf(element), event, state);
            if (!reaction.picture.empty()) ZmienObraz(image, reaction.picture);
            if (reaction.compose) Compose();
        };
        control.onMouseDown = [react](MouseButton) { react(shell::MouseEvent::Down); };
        control.onMouseUp = [react](MouseButton) { react(shell::MouseEvent::Up); };
        control.onMouseEnter = [react] { react(shell::MouseEvent::Enter); };
        control.onMouseLeave = [react] { react(shell::MouseEvent::Leave); };
    }
    ControlOf(Element::Image_Zamknij).onClick = [this] { Zamknij(); };
    ControlOf(Element::Image_Minimalizuj).onClick = [this] { Minimalizuj(); };
    ControlOf(Element::Image_Napraw).onClick = [this] { Napraw(); };
    ControlOf(Element::Image_Strona).onClick = [this] { OtworzStrone(); };
    ControlOf(Element::Image_Discord).onClick = [this] { Image_DiscordClick(); };
    ControlOf(Element::Image_Vote).onClick = [this] { Image_VoteClick(); };
    // Image_Start gets its click handler from the update worker.
}

update::WindowContract& TStarter::Contract() { return *contract_; }

Image& TStarter::ImageOf(Element element) { return static_cast<Image&>(ControlOf(element)); }
Label& TStarter::LabelOf(Element element) { return static_cast<Label&>(ControlOf(element)); }
GaugeView& TStarter::GaugeOf(Element element) { return element == Element::Image_Plik ? *gaugeFile_ : *gaugeTotal_; }

// ---- creation and destruction ----------------------------------------------------------

void TStarter::FormCreate() {
    try {
        CreateSteps();
    } catch (...) {
        // The window stays open; the steps after the failing one do not run.
        ReportException(window_, "the window's creation");
    }
}

void TStarter::CreateSteps() {
    // 1. Compose once; this also makes the window layered.
    FormPaint();
    // 2. Hand-off message and the window procedure that answers it.
    g_handOffMessage = RegisterWindowMessageA(kHandOffMessageName);
    g_previousWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TStarter::HandOffProc)));
    // 3. The application's title becomes the caption (the window is its own taskbar entry).
    SetWindowTextA(window_, std::string(shell::kWindowCaption).c_str());
    // 4. Machine identifier: arrives with the game-server link; both texts stay "ERROR".
    // 5. Link objects for the two sockets: arrive with the game-server link.
    // 6. Gauges, file then total, laid out once.
    for (GaugeView* view : {gaugeFile_.get(), gaugeTotal_.get()}) {
        view->Gauge().SetGauge(true);
        view->Gauge().LayOut();
    }
    // 7. Version line.
    LabelOf(Element::Label_Wersja).SetCaption(shell::WersjaTekst(config::kLauncherVersion));
    // 8. Leftovers of a self-update in the current directory; failures do not matter.
    DeleteFileA("del.bat");
    DeleteFileA("starter_nowy");
    // 9. The start-up check on the update worker.
    StartUpdateWorker("Serwer Aktualizacji");
}

void TStarter::FormDestroy() {
    // 1./2. Timer and link objects arrive with the game-server link.
    // 3. A restart script left by a self-update runs once this process is gone.
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::string script(module, length);
        script.erase(script.find_last_of('\\') + 1);
        script += "del.bat";
        if (GetFileAttributesA(script.c_str()) != INVALID_FILE_ATTRIBUTES) {
            const std::string command = "\"" + script + "\"";
            WinExec(command.c_str(), SW_HIDE);
        }
    }
    // 4. The previous window procedure goes back.
    if (g_previousWindowProc != nullptr) {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previousWindowProc));
        g_previousWindowProc = nullptr;
    }
}

bool TStarter::FormCloseQuery() {
    const std::string client = LowerCase(Process().installFolder + "system\\tn.exe");
    for (const TKlient& entry : Process().launchedClients) {
        if (LowerCase(ProcessPath(entry.pid)) != client) continue;
        const int answer = MessageBoxA(window_,
                                       "Close Tirnavel before you turn off the Starter, otherwise the server may kick "
                                       "you out! Do you want to quit anyway?",
                                       "Vantora Starter", MB_ICONQUESTION | MB_YESNO);
        return answer != IDNO;
    }
    return true;
}

// ---- pictures --------------------------------------------------------------------------

void TStarter::ZmienObraz(Image& element, const std::string& name) {
    // Loaded completely before anything changes, so a bad name leaves the old picture.
    Picture picture = LoadPictureResource(instance_, name);
    element.SetPicture(std::move(picture));
    element.SetPictureName(name);
    Invalidate();
}

void TStarter::Invalidate() {
    // A changed element asks for the window's paint event, which composes it again.
    paintRequested_ = true;
    composedSinceRequest_ = false;
    if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

std::string TStarter::ModyfikujNazweObrazu(Image& element, const std::string& name) {
    POINT cursor{};
    bool overThis = false;
    if (!element.Enabled() && GetCursorPos(&cursor)) {
        const HWND under = WindowFromPoint(cursor);
        if (under == window_ && ScreenToClient(window_, &cursor))
            overThis = ControlAt(cursor, /*allowDisabled=*/true) == &element;
    }
    return shell::ModyfikujNazweObrazu(name, element.Enabled(), overThis);
}

// ---- painting --------------------------------------------------------------------------

void TStarter::FormPaint() {
    const LONG style = GetWindowLongA(window_, GWL_EXSTYLE);
    if ((style & WS_EX_LAYERED) == 0) SetWindowLongA(window_, GWL_EXSTYLE, style | WS_EX_LAYERED);
    Compose();
}

void TStarter::RenderBar(HDC dc, uint8_t* bits) {
    Panel& panel = static_cast<Panel&>(ControlOf(Element::Panel_Kontener));
    const int width = panel.Width();
    const int height = panel.Height();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int i = 0; i < width * height; ++i) {
        bits[i * 4 + 0] = GetBValue(face);
        bits[i * 4 + 1] = GetGValue(face);
        bits[i * 4 + 2] = GetRValue(face);
        bits[i * 4 + 3] = 255;
    }
    const POINT origin{0, 0};
    for (Control* child : panel.children) {
        if (!child->Visible()) continue;
        if (auto* label = dynamic_cast<Label*>(child)) {
            label->Paint(dc, origin);
            GdiFlush();
        } else if (auto* image = dynamic_cast<Image*>(child)) {
            BlendPictureInto(bits, width, height, image->GetPicture(), image->Left(), image->Top(), image->Width(),
                             image->Height());
        }
    }
}

void TStarter::Compose() {
    const auto started = std::chrono::steady_clock::now();
    Image& frameImage = ImageOf(Element::Image_Ramka);
    // The composer keeps the premultiplied frame; it is remade only when the frame changes.
    if (!composer_ || composerFrame_ != frameImage.PictureName()) {
        composer_ = std::make_unique<shell::Composer>(frameImage.GetPicture());
        composerFrame_ = frameImage.PictureName();
    }
    const shell::Composer* composer = composer_.get();
    const int width = composer->Width();
    const int height = composer->Height();

    HDC screen = GetDC(nullptr);
    if (screen == nullptr) ThrowLastError("Getting the screen's device context");
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP barBitmap = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    auto release = [&] {
        if (previous != nullptr) SelectObject(memory, previous);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (barBitmap != nullptr) DeleteObject(barBitmap);
        if (memory != nullptr) DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    };
    try {
        if (memory == nullptr) ThrowLastError("Creating a memory device context");
        // The lower bar, rendered on its own at its own size.
        Panel& panel = static_cast<Panel&>(ControlOf(Element::Panel_Kontener));
        BITMAPINFO barInfo{};
        barInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        barInfo.bmiHeader.biWidth = panel.Width();
        barInfo.bmiHeader.biHeight = -panel.Height();
        barInfo.bmiHeader.biPlanes = 1;
        barInfo.bmiHeader.biBitCount = 32;
        barInfo.bmiHeader.biCompression = BI_RGB;
        void* barBits = nullptr;
        barBitmap = CreateDIBSection(screen, &barInfo, DIB_RGB_COLORS, &barBits, nullptr, 0);
        if (barBitmap == nullptr) ThrowLastError("Creating the bar's bitmap");
        previous = SelectObject(memory, barBitmap);
        RenderBar(memory, static_cast<uint8_t*>(barBits));
        GdiFlush();
        SelectObject(memory, previous);

        // The window's bitmap.
        BITMAPINFO info{};
        info.bmiHeader = barInfo.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        void* bits = nullptr;
        bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr) ThrowLastError("Creating the window's bitmap");

        shell::BarRendering bar;
        bar.pixels = static_cast<const uint8_t*>(barBits);
        bar.width = panel.Width();
        bar.height = panel.Height();
        bar.stride = static_cast<std::ptrdiff_t>(panel.Width()) * 4;
        bar.left = panel.Left();
        bar.top = panel.Top();
        std::vector<shell::PlacedPicture> blended;
        for (Element element : {Element::Image_Zamknij, Element::Image_Minimalizuj, Element::Image_Start}) {
            Image& image = ImageOf(element);
            if (!image.ShownOnScreen()) continue;
            // Inside a panel the image sits at the panel's corner.
            const Control& placed = image.Parent() != nullptr ? static_cast<const Control&>(*image.Parent()) : image;
            blended.push_back({&image.GetPicture(), placed.Left(), placed.Top()});
        }
        composer->Compose(std::span<uint8_t>(static_cast<uint8_t*>(bits), composer->OutputSize()), bar, blended);

        previous = SelectObject(memory, bitmap);
        SIZE size{width, height};
        POINT source{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(window_, screen, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA);
    } catch (...) {
        release();
        throw;
    }
    release();
    composedSinceRequest_ = true;
    lastComposition_ = std::chrono::steady_clock::now();
    lastCompositionMs_ = std::chrono::duration<double, std::milli>(lastComposition_ - started).count();
    if (timingLog_ != nullptr) {
        std::fprintf(timingLog_, "compose %.3f ms\n", lastCompositionMs_);
        std::fflush(timingLog_);
    }
}

// ---- click handlers --------------------------------------------------------------------

void TStarter::Zamknij() { PostMessageA(window_, WM_CLOSE, 0, 0); }

void TStarter::Minimalizuj() {
    ZmienObraz(ImageOf(Element::Image_Minimalizuj), "minimize");
    FormPaint();
    ShowWindow(window_, SW_MINIMIZE);
}

void TStarter::OtworzStrone() {
    ZmienObraz(ImageOf(Element::Image_Strona), "website");
    FormPaint();
    // Opening the address arrives with the web links.
}

void TStarter::Image_DiscordClick() {
    ZmienObraz(ImageOf(Element::Image_Discord), "discord");
    FormPaint();
}

void TStarter::Image_VoteClick() {
    ZmienObraz(ImageOf(Element::Image_Vote), "vote");
    FormPaint();
}

// The installation, the game start and the repair arrive with their own work; until then
// the buttons that lead to them are never enabled, and a stray call does nothing.
void TStarter::Instaluj() {}
void TStarter::Start() {}
void TStarter::Napraw() {}

void TStarter::Image_TloMouseDown(MouseButton button) {
    if (button != MouseButton::Left) return;
    captured_ = nullptr;
    ReleaseCapture();
    SendMessageA(window_, WM_SYSCOMMAND, 0xF012, 0);
}

// ---- the update worker's window operations ----------------------------------------------

void TStarter::UstawStatus(const std::string& text) {
    LabelOf(Element::Label_Status).SetCaption(text);
    FormPaint();
}

void TStarter::UstawKroki(int32_t done, int32_t total, const std::string& label) {
    shell::Gauge& gauge = gaugeTotal_->Gauge();
    LabelOf(Element::Label_Pobrane).SetCaption(label);
    Invalidate();
    gauge.SetValue(done);
    gauge.SetMaxValue(total);
}

void TStarter::UstawPredkosc(const std::string& text) {
    LabelOf(Element::Label_Predkosc).SetCaption(text);
    Invalidate();
}

// Shortcuts and the link timers arrive with the installation and the game-server link.
void TStarter::UtworzSkrot(const std::string&, int) {}
void TStarter::RenderujKomunikacje() {}
void TStarter::RenderujHistorie() {}

void TStarter::StartUpdateWorker(const std::string& mode) {
    auto worker = std::make_unique<update::TPobieranie>(*contract_);
    worker->tryb = mode;
    update::TPobieranie::Wznow(std::move(worker));
}

void TStarter::SetInstallState() {
    Image& start = ImageOf(Element::Image_Start);
    start.SetTag(0);
    ZmienObraz(start, ModyfikujNazweObrazu(start, "install"));
    start.onClick = [this] { Instaluj(); };
    start.SetEnabled(true);
}

void TStarter::SetStartState() {
    Image& start = ImageOf(Element::Image_Start);
    start.SetTag(1);
    ZmienObraz(start, ModyfikujNazweObrazu(start, "start"));
    start.onClick = [this] { Start(); };
    start.SetEnabled(true);
    Image& repair = ImageOf(Element::Image_Napraw);
    ZmienObraz(repair, ModyfikujNazweObrazu(repair, "check"));
    repair.SetEnabled(true);
}

// ---- mouse routing ---------------------------------------------------------------------

Control* TStarter::ControlAt(POINT point, bool allowDisabled) const {
    auto usable = [&](const Control* control) {
        return control->Contains(point) && (allowDisabled || control->Enabled());
    };
    // Panels are windows of their own in the design, so they lie above the pictures that
    // sit directly on the window; inside a parent, later elements lie on top.
    for (Element panelElement : {Element::Panel_Start, Element::Panel_Kontener}) {
        const auto* panel = static_cast<const Panel*>(controls_.at(Index(panelElement)).get());
        if (!panel->Contains(point)) continue;
        for (auto child = panel->children.rbegin(); child != panel->children.rend(); ++child)
            if (usable(*child)) return *child;
        return const_cast<Panel*>(panel);
    }
    for (Element element : {Element::Image_Minimalizuj, Element::Image_Zamknij, Element::Image_Ramka}) {
        Control* control = controls_.at(Index(element)).get();
        if (usable(control)) return control;
    }
    return nullptr;
}

void TStarter::OnMouseMove(POINT point) {
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    Control* under = ControlAt(point, /*allowDisabled=*/true);
    if (under == hovered_) return;
    Control* left = hovered_;
    hovered_ = under;
    if (left != nullptr && left->onMouseLeave) left->onMouseLeave();
    if (under != nullptr && under->onMouseEnter) under->onMouseEnter();
}

void TStarter::OnMouseLeave() {
    trackingLeave_ = false;
    Control* left = hovered_;
    hovered_ = nullptr;
    if (left != nullptr && left->onMouseLeave) left->onMouseLeave();
}

void TStarter::OnButtonDown(MouseButton button, POINT point, bool doubleClick) {
    Control* target = ControlAt(point, /*allowDisabled=*/false);
    if (target == nullptr) return;
    captured_ = target;
    clickArmed_ = !doubleClick;
    SetCapture(window_);
    if (target->onMouseDown) target->onMouseDown(button);
}

void TStarter::OnButtonUp(MouseButton button, POINT point) {
    Control* target = captured_;
    captured_ = nullptr;
    if (GetCapture() == window_) ReleaseCapture();
    if (target == nullptr) return;
    // The click of a press runs before its release handler.
    if (button == MouseButton::Left && clickArmed_ && target->Contains(point) && target->Enabled() && target->onClick) {
        target->onClick();
        if (!IsWindow(window_)) return;
    }
    if (target->onMouseUp) target->onMouseUp(button);
}

bool TStarter::ApplicationActive() const {
    if (IsIconic(window_)) return false;
    DWORD process = 0;
    const HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) return false;
    GetWindowThreadProcessId(foreground, &process);
    return process == GetCurrentProcessId();
}

// ---- window procedures -----------------------------------------------------------------

LRESULT CALLBACK TStarter::HandOffProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_handOffMessage && g_handOffMessage != 0) {
        BringToForeground(window);
        return 0;
    }
    return CallWindowProcA(g_previousWindowProc, window, message, wParam, lParam);
}

LRESULT CALLBACK TStarter::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TStarter*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // An error of one event is shown; the window carries on.
        ReportException(window, "a window event");
        return 0;
    }
}

LRESULT TStarter::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
        case WM_COPYDATA: {
            const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The parameter is read (bounded by the sender's size) and otherwise unused.
            std::string parameter;
            if (record != nullptr && record->lpData != nullptr) {
                const char* text = static_cast<const char*>(record->lpData);
                parameter.assign(text, strnlen(text, record->cbData));
            }
            return kCopyDataAnswer;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window_, &paint);
            EndPaint(window_, &paint);
            // A handler that composed at once after its change already showed it.
            const bool alreadyShown = paintRequested_ && composedSinceRequest_;
            paintRequested_ = false;
            if (!alreadyShown) FormPaint();
            return 0;
        }
        case WM_MOUSEMOVE: OnMouseMove(point); return 0;
        case WM_MOUSELEAVE: OnMouseLeave(); return 0;
        case WM_LBUTTONDOWN: OnButtonDown(MouseButton::Left, point, false); return 0;
        case WM_LBUTTONDBLCLK: OnButtonDown(MouseButton::Left, point, true); return 0;
        case WM_RBUTTONDOWN: OnButtonDown(MouseButton::Right, point, false); return 0;
        case WM_RBUTTONDBLCLK: OnButtonDown(MouseButton::Right, point, true); return 0;
        case WM_MBUTTONDOWN: OnButtonDown(MouseButton::Middle, point, false); return 0;
        case WM_MBUTTONDBLCLK: OnButtonDown(MouseButton::Middle, point, true); return 0;
        case WM_LBUTTONUP: OnButtonUp(MouseButton::Left, point); return 0;
        case WM_RBUTTONUP: OnButtonUp(MouseButton::Right, point); return 0;
        case WM_MBUTTONUP: OnButtonUp(MouseButton::Middle, point); return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != window_) captured_ = nullptr;
            return 0;
        case WM_CLOSE:
            if (FormCloseQuery()) DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            FormDestroy();
            dispatcher_->Shutdown();
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            const HWND window = window_;
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            return DefWindowProcA(window, message, wParam, lParam);
        }
        default: return DefWindowProcA(window_, message, wParam, lParam);
    }
}

}  // namespace vantora::win32
