#include "Starter.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "ButtonLogic.h"
#include "CloseQuery.h"
#include "GameLaunch.h"
#include "InstallFolder.h"
#include "LifeCycleFiles.h"
#include "PictureResources.h"
#include "PobieranieUnit.h"
#include "ProcessState.h"
#include "ShellShortcut.h"
#include "StarterConfig.h"
#include "StarterWindowContract.h"
#include "Texts.h"
#include "WMIHardwareID.h"
#include "WebLinks.h"
#include "UpdateWorkerFactory.h"
#include "Win32Error.h"

namespace vantora::win32 {

using shell::Element;
using shell::ElementKind;
using shell::MouseButton;

namespace {

size_t Index(Element element) { return static_cast<size_t>(element); }

// Copies of process-wide values the update worker may be writing.
std::string Copied(const std::string& value) {
    const std::lock_guard<std::mutex> guard(Process().lock);
    return value;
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

}  // namespace

TStarter::TStarter(HINSTANCE instance, Hooks hooks)
    : instance_(instance), hooks_(std::move(hooks)), window_(instance, events_, *this) {
    dispatcher_ = std::make_shared<UiDispatcher>();
    contract_ = std::make_shared<StarterWindowContract>(dispatcher_, this);
    BuildElements();
    // Created hidden: the creation steps make it layered before anything shows.
    window_.Create(std::string(shell::kWindowCaption).c_str(), shell::kWindowWidth, shell::kWindowHeight);
    dispatcher_->SetErrorOwner(Handle());
    contract_->SetOwner(Handle());
    os_ = hooks_.os ? hooks_.os : MakeOsServices(Handle());
    FormCreate();
    ShowWindow(Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(Handle());
    // Showing is the window's first paint event: it brings in what the creation steps
    // changed after their own composition (the version line).
    try {
        FormPaint();
    } catch (...) {
        ReportException(Handle(), "the window's first paint");
    }
}

TStarter::~TStarter() {
    // The window goes first: its destruction still needs everything below.
    if (Handle() != nullptr && IsWindow(Handle())) DestroyWindow(Handle());
    dispatcher_->Shutdown();
    contract_->Detach();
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
    auto lastComposition = [this] { return painter_.LastComposition(); };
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

// ---- the elements as the event manager sees them ----------------------------------------

shell::Bounds TStarter::CurrentBounds(Element element) const {
    const Control& control = ControlOf(element);
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

bool TStarter::Visible(Element element) const { return ControlOf(element).Visible(); }
bool TStarter::Enabled(Element element) const { return ControlOf(element).Enabled(); }

void TStarter::MouseDown(Element element, MouseButton button) {
    if (const auto& handler = ControlOf(element).onMouseDown) handler(button);
}

void TStarter::MouseUp(Element element, MouseButton button) {
    if (const auto& handler = ControlOf(element).onMouseUp) handler(button);
}

void TStarter::MouseEnter(Element element) {
    if (const auto& handler = ControlOf(element).onMouseEnter) handler();
}

void TStarter::MouseLeave(Element element) {
    if (const auto& handler = ControlOf(element).onMouseLeave) handler();
}

bool TStarter::Click(Element element) {
    // A copy: the handler may replace itself (the worker switches Image_Start's).
    const std::function<void()> handler = ControlOf(element).onClick;
    if (handler) handler();
    return Handle() != nullptr;
}

// ---- creation and destruction ----------------------------------------------------------

void TStarter::FormCreate() {
    try {
        CreateSteps();
    } catch (...) {
        // The window stays open; the steps after the failing one do not run.
        ReportException(Handle(), "the window's creation");
    }
}

void TStarter::CreateSteps() {
    auto step = [this](int number) {
        if (hooks_.beforeCreationStep) hooks_.beforeCreationStep(number);
    };
    // 1. Compose once; this also makes the window layered.
    step(1);
    FormPaint();
    // 2. Hand-off message and the window procedure that answers it.
    step(2);
    window_.InstallHandOff();
    // 3. The application's title becomes the caption (the window is its own taskbar entry).
    step(3);
    SetWindowTextA(Handle(), std::string(shell::kWindowCaption).c_str());
    // 4. Machine identifier; a failure leaves both texts "ERROR" and ends the creation here.
    step(4);
    link::win32::ObliczIdentyfikatoryMaszyny(Process());
    // 5. Link objects for the two sockets, main server first; they connect on the first
    // timer run.
    step(5);
    links_ = std::make_unique<GameServerLinks>(
        Handle(), LinkAddresses{config::kGameServer, config::kTestServer, config::kServerPort},
        config::kLauncherVersion, config::kClientNumber);
    // 6. Gauges, file then total, laid out once.
    step(6);
    for (GaugeView* view : {gaugeFile_.get(), gaugeTotal_.get()}) {
        view->Gauge().SetGauge(true);
        view->Gauge().LayOut();
    }
    // 7. Version line.
    step(7);
    LabelOf(Element::Label_Wersja).SetCaption(shell::WersjaTekst(config::kLauncherVersion));
    // 8. Leftovers of a self-update in the current directory; failures do not matter.
    step(8);
    RemoveSelfUpdateLeftovers();
    // 9. The start-up check on the update worker.
    step(9);
    StartUpdateWorker(std::string(update::kTrybSerwer));
}

void TStarter::FormDestroy() {
    // 1./2. Timers off, then the links: stopping waits for their report workers, so none
    // is left using a link once it is freed.
    if (links_) links_->Zatrzymaj();
    links_.reset();
    // 3. A restart script left by a self-update runs once this process is gone.
    RunRestartScript();
    // 4. The previous window procedure goes back.
    window_.RestoreProcedure();
}

void TStarter::OnDestroy() {
    FormDestroy();
    dispatcher_->Shutdown();
}

void TStarter::OnCloseRequest() {
    if (FormCloseQuery()) DestroyWindow(Handle());
}

bool TStarter::FormCloseQuery() {
    // Only this thread appends to the list, so reading it here needs no copy.
    return ZgodaNaZamkniecie(Handle(), Process().launchedClients, Copied(Process().installFolder));
}

bool TStarter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return links_ != nullptr && links_->OnMessage(message, wParam, lParam);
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
    if (Handle() != nullptr) InvalidateRect(Handle(), nullptr, FALSE);
}

std::string TStarter::ModyfikujNazweObrazu(Image& element, const std::string& name) {
    bool overThis = false;
    shell::Point cursor;
    if (!element.Enabled() && window_.CursorOverWindow(cursor)) {
        const auto under = events_.ElementAt(cursor, /*allowDisabled=*/true);
        overThis = under && &ControlOf(*under) == &element;
    }
    return shell::ModyfikujNazweObrazu(name, element.Enabled(), overThis);
}

// ---- painting --------------------------------------------------------------------------

void TStarter::FormPaint() {
    const LONG style = GetWindowLongA(Handle(), GWL_EXSTYLE);
    if ((style & WS_EX_LAYERED) == 0) SetWindowLongA(Handle(), GWL_EXSTYLE, style | WS_EX_LAYERED);
    Compose();
}

void TStarter::OnPaint() {
    // A handler that composed at once after its change already showed it.
    const bool alreadyShown = paintRequested_ && composedSinceRequest_;
    paintRequested_ = false;
    if (!alreadyShown) FormPaint();
}

PaintScene TStarter::Scene() {
    return {ImageOf(Element::Image_Ramka),
            static_cast<Panel&>(ControlOf(Element::Panel_Kontener)),
            {&ImageOf(Element::Image_Zamknij), &ImageOf(Element::Image_Minimalizuj), &ImageOf(Element::Image_Start)}};
}

void TStarter::Compose() {
    if (Handle() == nullptr) return;
    painter_.Compose(Handle(), Scene());
    composedSinceRequest_ = true;
}

// ---- click handlers --------------------------------------------------------------------

void TStarter::Zamknij() { PostMessageA(Handle(), WM_CLOSE, 0, 0); }

void TStarter::Minimalizuj() {
    ZmienObraz(ImageOf(Element::Image_Minimalizuj), "minimize");
    FormPaint();
    ShowWindow(Handle(), SW_MINIMIZE);
}

void TStarter::OtworzStrone() {
    ZmienObraz(ImageOf(Element::Image_Strona), "website");
    FormPaint();
    OtworzAdres(Copied(Process().website));
}

void TStarter::Image_DiscordClick() {
    ZmienObraz(ImageOf(Element::Image_Discord), "discord");
    FormPaint();
    OtworzAdres(Copied(Process().discord));
}

void TStarter::Image_VoteClick() {
    ZmienObraz(ImageOf(Element::Image_Vote), "vote");
    FormPaint();
    for (const std::string& address : AdresyGlosowania(Copied(Process().voteList))) OtworzAdres(address);
}

void TStarter::Instaluj() {
    switch (update::ChooseInstallFolder(*os_, Process())) {
        case update::InstallChoice::Cancelled: return;
        case update::InstallChoice::NoRights: ShowRightsMessage(update::kInstallNeedsRights); return;
        case update::InstallChoice::Start: break;
    }
    Image& start = ImageOf(Element::Image_Start);
    ZmienObraz(start, "disabled");
    start.SetEnabled(false);
    StartUpdateWorker(std::string(update::kTrybInstaluj));
}

void TStarter::Napraw() {
    if (!update::RepairAllowed(*os_, Process())) {
        ShowRightsMessage(update::kRepairNeedsRights);
        Zamknij();  // through the close query, like the close button
        return;
    }
    Image& start = ImageOf(Element::Image_Start);
    ZmienObraz(start, "disabled");
    start.SetEnabled(false);
    Image& repair = ImageOf(Element::Image_Napraw);
    ZmienObraz(repair, "check_Disabled");
    repair.SetEnabled(false);
    StartUpdateWorker(std::string(update::kTrybNapraw));
}

void TStarter::ShowRightsMessage(std::string_view text) {
    const std::string message(text);
    const std::string caption(update::kCaptionRights);
    if (hooks_.messageBox)
        hooks_.messageBox(Handle(), message, caption, MB_ICONINFORMATION);
    else
        MessageBoxA(Handle(), message.c_str(), caption.c_str(), MB_ICONINFORMATION);
}

void TStarter::Start() {
    ShowWindow(Handle(), SW_MINIMIZE);
    const std::string installFolder = Copied(Process().installFolder);
    KonfigurujTrybOkna(instance_, installFolder);
    UruchomZPodniesieniem(installFolder + "system\\TN.exe", "", nullptr);
    RenderujKomunikacje();
    RenderujHistorie();
}

void TStarter::Image_TloMouseDown(MouseButton button) {
    if (button != MouseButton::Left) return;
    window_.BeginDrag();
}

bool TStarter::ApplicationActive() const {
    if (IsIconic(Handle())) return false;
    DWORD process = 0;
    const HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) return false;
    GetWindowThreadProcessId(foreground, &process);
    return process == GetCurrentProcessId();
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

void TStarter::UtworzSkrot(const std::string& target, int kind) { ::vantora::win32::UtworzSkrot(target, kind); }

// Without links (the creation stopped before step 5) there is nothing to report on.
void TStarter::RenderujKomunikacje() {
    if (links_) links_->RenderujKomunikacje();
}

void TStarter::RenderujHistorie() {
    if (links_) links_->RenderujHistorie();
}

void TStarter::StartUpdateWorker(const std::string& mode) {
    auto worker = hooks_.makeWorker ? hooks_.makeWorker(*contract_, *os_) : MakeUpdateWorker(*contract_, *os_);
    worker->tryb = mode;
    worker_ = worker;
    // The worker's thread shares the contract and the OS services, so they outlive this
    // window if they must.
    auto keepAlive =
        std::make_shared<std::pair<std::shared_ptr<StarterWindowContract>, std::shared_ptr<update::OsServices>>>(
            contract_, os_);
    update::TPobieranie::Wznow(std::move(worker), std::move(keepAlive));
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

}  // namespace vantora::win32
