/*
 * Win32 controls of the launcher window: Control keeps bounds relative to its parent Panel and
 * walks the parent chain for window coordinates and visibility, Image holds a Picture, and Label
 * draws styled text with GDI. Label fonts are created on first use from the style, with the face
 * passed through ResolveFontFace, which falls back to an installed serif face and caches the
 * answer per requested name.
 */
#include "Controls.h"

#include "Win32Error.h"
#include "Win32Handles.h"

#include <map>
#include <mutex>
#include <utility>

namespace vantora::win32 {

Control::Control(std::string name, Panel* parent, int left, int top, int width, int height)
    : name_(std::move(name)), parent_(parent), left_(left), top_(top), width_(width), height_(height) {
    // The panel's children list gets this control in construction order.
    if (parent_ != nullptr) parent_->children.push_back(this);
}

void Control::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

POINT Control::WindowOrigin() const {
    POINT origin{left_, top_};
    // Each ancestor panel adds its own offset; a label at 146,35 inside a panel at 134,606 lands
    // at 280,641.
    for (const Panel* panel = parent_; panel != nullptr; panel = panel->Parent()) {
        origin.x += panel->Left();
        origin.y += panel->Top();
    }
    return origin;
}

bool Control::ShownOnScreen() const {
    for (const Control* control = this; control != nullptr; control = control->Parent())
        if (!control->Visible()) return false;
    return true;
}

bool Control::Contains(POINT windowPoint) const {
    if (!ShownOnScreen()) return false;
    const POINT origin = WindowOrigin();
    // Half-open: a control at x 0 with width 10 contains x 0 to 9, so touching controls never both
    // claim a point.
    return windowPoint.x >= origin.x && windowPoint.x < origin.x + width_ && windowPoint.y >= origin.y &&
           windowPoint.y < origin.y + height_;
}

Image::Image(std::string name, Panel* parent, int left, int top, int width, int height, bool sizeFollowsPicture)
    : Control(std::move(name), parent, left, top, width, height), sizeFollowsPicture_(sizeFollowsPicture) {}

void Image::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    // An empty picture leaves the bounds as they were.
    if (sizeFollowsPicture_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.width, picture_.height);
}

Label::Label(std::string name, Panel* parent, int left, int top, int width, int height, const shell::LabelStyle& style)
    : Control(std::move(name), parent, left, top, width, height), style_(style) {}

HFONT Label::Font() {
    if (!font_) {
        LOGFONTA description{};
        // A negative height asks GDI for a character height of fontPixels pixels rather than a
        // cell height.
        description.lfHeight = -style_.fontPixels;
        description.lfWeight = FW_NORMAL;
        description.lfCharSet = EASTEUROPE_CHARSET;
        description.lfOutPrecision = OUT_DEFAULT_PRECIS;
        description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        description.lfQuality = DEFAULT_QUALITY;
        description.lfPitchAndFamily = DEFAULT_PITCH | FF_ROMAN;
        const std::string face = ResolveFontFace(std::string(style_.fontFace));
        lstrcpynA(description.lfFaceName, face.c_str(), LF_FACESIZE);
        font_ = GdiObject<HFONT>(CreateFontIndirectA(&description));
        // On failure font_ stays empty, so the next call tries again.
        if (!font_) ThrowLastError("Creating the font of " + Name());
    }
    return font_.Get();
}

void Label::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    AdjustSize();
}

void Label::AdjustSize() {
    if (!style_.autoSize) return;
    RECT extent{0, 0, 0, 0};
    {
        const ScreenDC screen;
        // Without a screen DC the label keeps its previous bounds.
        if (!screen) return;
        const Selection font(screen.Get(), Font());
        // An empty caption still takes one line's height, as a label does.
        DrawTextA(screen.Get(), caption_.empty() ? " " : caption_.c_str(), -1, &extent,
                  DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    }
    const int width = caption_.empty() ? 0 : extent.right;
    const int right = Left() + Width();
    // A Right-aligned label keeps its right edge: at left 681 and width 3 its right is 684, so a
    // 50-pixel text moves its left to 634.
    const int left = style_.align == shell::TextAlign::Right ? right - width : Left();
    SetBounds(left, Top(), width, extent.bottom);
}

void Label::Paint(HDC dc, POINT origin) {
    // An empty caption draws nothing, though AdjustSize still gives it a line's height.
    if (!Visible() || caption_.empty()) return;
    RECT box{origin.x + Left(), origin.y + Top(), origin.x + Left() + Width(), origin.y + Top() + Height()};
    // Clipped to its own rectangle: a long status must not spill over its neighbours.
    UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_TOP;
    if (style_.align == shell::TextAlign::Centre) format |= DT_CENTER;
    if (style_.align == shell::TextAlign::Right) format |= DT_RIGHT;
    const Selection font(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(style_.colour.red, style_.colour.green, style_.colour.blue));
    DrawTextA(dc, caption_.c_str(), -1, &box, format);
}

namespace {
int CALLBACK NoteFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration at the first match.
    return 0;
}

bool FaceInstalled(HDC dc, const std::string& face) {
    LOGFONTA query{};
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(query.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExA(dc, &query, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}
}  // namespace

std::string ResolveFontFace(const std::string& wanted) {
    static const char* const kSerifFallbacks[] = {"Times New Roman", "Liberation Serif", "DejaVu Serif", "Georgia",
                                                  "Bitstream Vera Serif"};
    // Enumerating fonts is slow (seconds under Wine); the answer never changes.
    static std::mutex mutex;
    static std::map<std::string, std::string> resolved;
    std::lock_guard lock(mutex);
    // The lock is held through the whole lookup, so concurrent calls wait rather than enumerate
    // the same face twice.
    if (const auto known = resolved.find(wanted); known != resolved.end()) return known->second;
    const ScreenDC screen;
    // This answer is not cached, so a later call that gets a screen DC tries again.
    if (!screen) return wanted;
    std::string chosen = wanted;
    // When neither the wanted face nor any fallback is installed, the wanted name is kept and
    // cached.
    if (!FaceInstalled(screen.Get(), wanted)) {
        for (const char* face : kSerifFallbacks) {
            if (FaceInstalled(screen.Get(), face)) {
                chosen = face;
                break;
            }
        }
    }
    resolved.emplace(wanted, chosen);
    return chosen;
}

}  // namespace vantora::win32
