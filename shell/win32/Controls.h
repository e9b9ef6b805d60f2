#pragma once
// The elements of the main window as virtual controls: they live inside the one layered
// window and paint into the bar's bitmap (the event manager hit-tests them). Positions are relative
// to the parent (a panel, or the window when the parent is null), as in the design.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EventManager.h"
#include "Layout.h"
#include "Picture.h"
#include "Win32Handles.h"

namespace vantora::win32 {

using Picture = shell::Picture;

using MouseButton = shell::MouseButton;

class Panel;

class Control {
public:
    Control(std::string name, Panel* parent, int left, int top, int width, int height);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Panel* Parent() const { return parent_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { left_ = left; }
    void SetWidth(int width) { width_ = width; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Position of the top-left corner in window coordinates.
    POINT WindowOrigin() const;
    // True when the window point lies on this control (visibility of the parents counts).
    bool Contains(POINT windowPoint) const;
    bool ShownOnScreen() const;

    // Events; any may be empty. Routed by the event manager: down and up come for every
    // button, click only for a left press released over the control, before its up, and
    // never for the second press of a double-click.
    std::function<void(MouseButton)> onMouseDown;
    std::function<void(MouseButton)> onMouseUp;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseLeave;
    std::function<void()> onClick;

private:
    std::string name_;
    Panel* parent_;
    int left_, top_, width_, height_;
    bool visible_ = true;
    bool enabled_ = true;
    int tag_ = 0;
};

class Panel : public Control {
public:
    using Control::Control;
    // Children in declaration order (later ones lie on top).
    std::vector<Control*> children;
};

class Image : public Control {
public:
    Image(std::string name, Panel* parent, int left, int top, int width, int height, bool sizeFollowsPicture);
    const Picture& GetPicture() const { return picture_; }
    // The element keeps its own copy; where the design says so its size follows it.
    void SetPicture(Picture picture);
    // Name of the resource the picture came from ("" before any).
    const std::string& PictureName() const { return pictureName_; }
    void SetPictureName(std::string name) { pictureName_ = std::move(name); }

private:
    bool sizeFollowsPicture_;
    Picture picture_;
    std::string pictureName_;
};

class Label : public Control {
public:
    Label(std::string name, Panel* parent, int left, int top, int width, int height, const shell::LabelStyle& style);
    const std::string& Caption() const { return caption_; }
    // Auto-sized labels grow from their anchored edge (right edge when right-aligned).
    void SetCaption(std::string caption);
    const shell::LabelStyle& Style() const { return style_; }
    HFONT Font();
    // Draws the caption with GDI; `origin` is the parent's corner in `dc` coordinates.
    void Paint(HDC dc, POINT origin);

private:
    void AdjustSize();
    shell::LabelStyle style_;
    std::string caption_;
    GdiObject<HFONT> font_;
};

// The face used for a wanted face: itself when installed, otherwise the nearest serif
// face this system has (Wine lacks the designer's fonts).
std::string ResolveFontFace(const std::string& wanted);

}  // namespace vantora::win32
