/*
 * One windowless class plays the control kinds: the kind is fixed at construction and picks the
 * branch in measuring, drawing and mouse handling. The maker table constructs an object, lets Make
 * put it inside the parent and stores further arguments in public fields, which the drawing and
 * the tests read back. The field hooks find their target through the checked Of, while the makers
 * use the unchecked StandIn cast. Both tables are global, so a ScopedStandInMakers has to exist
 * before a window asks the factory for controls and for as long as it uses the hooks.
 */
#pragma once
// Stand-ins for the controls of the list and control layers, for tests of the framework
// (which may not include those layers) and of windows that use kinds not built yet: one
// windowless control class that plays every kind the control factory makes, the maker
// table that connects it and the entry-field operations on it (ScopedStandInMakers). A stand-in keeps what the factory handed it, measures like the
// real kind (a button at GetButtonWidth x the default control height, a static text by
// its text, flags and label options), paints a plain likeness of the kind (so that
// screenshots of dialogs read as dialogs) and, as a button, fires event code 70 when it
// is clicked. An edit in password mode paints U+25CF for every character; a combo box
// shows its selected item; a file-name field of a folder mode gives its path with one
// trailing backslash.
//
// Threading: the UI thread of the test.

#include <windows.h>

#include <algorithm>
#include <string>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/windowless/OVControlWnd.h"

namespace ovuitest {

// The fields are public so that a test can look at what the factory passed on. Several have a
// meaning that depends on the kind, and changing one directly repaints nothing.
class StandInControl : public OVControlWnd {
 public:
  // The event code a button fires when it is clicked.
  static constexpr int kClickEvent = 70;

  // The values are compared by name only, so their order carries no meaning.
  enum Kind {
    kButton,
    kCheckbox,
    kRadio,
    kSpin,
    kCombo,
    kEdit,
    kFilename,
    kGroupBox,
    kStatic,
    kImage,
    kList,
    kListEditor,
    kOptionList,
    kProgress,
    kSlider,
    kTabBar,
  };

  // The object has no parent and no id until Make has run.
  StandInControl(Kind kindValue, const OVString& textValue) : kind(kindValue), text(textValue) {}

  const char* GetClassName() const override { return "StandInControl"; }
  // The base class is asked as well, so tests for a windowless control still succeed. The name
  // must not be null, because a std::string is built from it.
  bool IsKindOf(const char* className) const override {
    return std::string(className) == "StandInControl" || OVControlWnd::IsKindOf(className);
  }
  // The stand-in of kind behind control, or null (another class, or another kind).
  static StandInControl* Of(OVControlWnd* control, Kind wanted) {
    // The class is tested before the cast. A real control passed in here would otherwise have its
    // memory read as the fields of this class.
    if (control == nullptr || !control->IsKindOf("StandInControl")) return nullptr;
    auto* standIn = static_cast<StandInControl*>(control);
    return standIn->kind == wanted ? standIn : nullptr;
  }

  // Created inside parent with id.
  StandInControl* Make(const OVWndRef& parent, int id) {
    Create(parent);
    SetDlgCtrlID(id);
    // These kinds can be reached with the Tab key from the start. A static text becomes a tab stop
    // later, when it is given a link format; lists, sliders and file-name fields do not become one
    // here.
    if (kind == kButton || kind == kCheckbox || kind == kRadio || kind == kEdit || kind == kCombo) SetTabStop(true);
    return this;
  }

  Kind kind;
  OVString text;
  OVString second;  // link target, path, skin section
  // For a file-name field this is its mode, and for a spin button its kind.
  int number = 0;   // checked, position, style
  int minimum = 0;
  int maximum = 100;
  // Kept for tests to read; neither measuring nor drawing looks at it.
  DWORD textFlags = 0;
  // Three bits matter here: 0x1 puts 6 px around the text, 0x2 draws a rule, and 0x100 makes the
  // text 13 px wider.
  DWORD labelOptions = 0;
  // Anything but 0 is drawn as a link, in the link colour and underlined.
  int format = 0;
  COLORREF textColour = static_cast<COLORREF>(-1);  // -1: the default ink
  int clicks = 0;
  bool password = false;    // an edit's password option
  // The two arrays run in parallel: the text and the value of one item share an index, so items
  // have to be added to both.
  OVStringArray itemTexts;  // a combo box's items
  OVStringArray itemValues;
  // -1 means none. SetText changes what is shown without touching this, so text and selection can
  // differ.
  int selected = -1;  // a combo box's selected item

  OVString GetText() override { return text; }
  // Null is taken as an empty text. The repaint is requested here, which is why callers change the
  // text through this method and not through the field.
  void SetText(const wchar_t* value) override {
    text = OVString(value != nullptr ? value : L"");
    Invalidate(false, nullptr, false);
  }

  // A -1 in the answer means that the control has no wish in that direction and takes what the
  // layout gives it.
  SIZE GetPreferredSize(const OVSizeQuery& query) override {
    int line = ovui::GetLineHeight();
    switch (kind) {
      case kButton:
        return SIZE{GetButtonWidth(text), GetWindowFrameSkinMetric()};
      case kCheckbox:
      case kRadio:
        // The 20 px are where the drawing starts the caption: a 13 px mark and 7 px of space.
        return SIZE{TextSize(kOVNoWidthLimit).cx + 20, GetCheckBoxHeight()};
      case kStatic: {
        // With no text and bit 0x2 the control is a bare rule: as wide as it is made and 2 px
        // high, one for each of its two lines.
        if (text.IsEmpty() && (labelOptions & 0x2) != 0) return SIZE{-1, 2};
        // A known width wraps the text and so sets the height; without one the text is measured
        // with no limit. A text of 70 x 15 with bits 0x1 and 0x100 gives 70 + 12 + 13 = 95 wide
        // and 15 + 12 = 27 high.
        SIZE size = TextSize(query.width > 0 ? query.width : kOVNoWidthLimit, kOVTextWrap);
        if (labelOptions & 0x1) {
          size.cx += 12;
          size.cy += 12;
        }
        if (labelOptions & 0x100) size.cx += 13;
        return size;
      }
      case kGroupBox:
        // A group box is sized by what surrounds it, so it states no wish at all.
        return SIZE{-1, -1};
      case kList:
      case kOptionList:
      case kListEditor:
        // Room for four text lines and 6 px more: 66 px with a line height of 15.
        return SIZE{-1, line * 4 + 6};
      case kImage:
        return SIZE{32, 32};
      case kProgress:
        return SIZE{-1, 12};
      case kTabBar:
        return SIZE{-1, line + 10};
      case kSpin:
        return SIZE{17, GetWindowFrameSkinMetric()};
      case kCombo: {
        // As wide as its widest item and the drop-down button, once it has items.
        if (itemTexts.GetCount() == 0) return SIZE{-1, GetWindowFrameSkinMetric()};
        OVOwnedRef<OVFont> font;
        GetFont(font);
        int widest = 0;
        for (int i = 0; i < itemTexts.GetCount(); ++i) {
          widest = std::max<int>(widest,
                                 ovui::MeasureLayoutText(itemTexts[i], font.Get(), kOVTextSingleLine, kOVNoWidthLimit).cx);
        }
        // The 10 px cover the 5 px the text is indented and some room at its end, and the last
        // term is the square drop-down button. A 70 px item at a height of 23 gives 103.
        return SIZE{widest + 10 + GetWindowFrameSkinMetric(), GetWindowFrameSkinMetric()};
      }
      // Edit fields, file-name fields and sliders end up here: default height, any width.
      default:
        return SIZE{-1, GetWindowFrameSkinMetric()};
    }
  }

  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    // Without a picture nothing can be drawn, and the base class is not called either.
    OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
    if (picture == nullptr) return false;
    // The client rectangle starts at 0,0, so its right and bottom are the width and the height.
    RECT box = GetClientRect();
    int width = box.right;
    int height = box.bottom;
    OVOwnedRef<OVFont> font;
    GetFont(font);
    const COLORREF ink = RGB(30, 30, 30);
    const COLORREF edge = RGB(122, 122, 122);
    const COLORREF field = RGB(255, 255, 255);
    switch (kind) {
      case kButton:
        picture->FillGradient(&box, RGB(250, 250, 250), RGB(250, 250, 250), RGB(222, 222, 222), RGB(222, 222, 222),
                              255);
        // The focused button gets a blue edge, so a screenshot shows where the focus is.
        Frame(picture, box, HasFocus(false) ? RGB(0, 120, 215) : edge);
        Text(picture, box, ink, font.Get(), kOVTextCenter | kOVTextVCenter | kOVTextSingleLine);
        break;
      case kCheckbox:
      case kRadio: {
        // The 13 px mark is centred: at a height of 23 it runs from 5 to 18. When checked, a 7 px
        // square is filled 3 px inside it.
        int top = (height - 13) / 2;
        RECT mark{0, top, 13, top + 13};
        picture->FillRect(mark.left, mark.top, mark.right, mark.bottom, field, 255, 255);
        Frame(picture, mark, edge);
        if (number != 0) picture->FillRect(3, top + 3, 10, top + 10, RGB(0, 120, 215), 255, 255);
        RECT caption{20, 0, width, height};
        Text(picture, caption, ink, font.Get(), kOVTextVCenter | kOVTextSingleLine);
        break;
      }
      case kCombo:
      case kEdit:
      case kFilename: {
        picture->FillRect(0, 0, width, height, field, 255, 255);
        Frame(picture, box, edge);
        // An edit field keeps 5 px free on the right. The other two kinds keep a square as wide as
        // the control is high for their button, so the text ends before it.
        RECT inner{5, 0, width - (kind == kEdit ? 5 : height), height};
        if (password) {
          // The text itself never reaches the screen.
          std::wstring masked(static_cast<size_t>(text.GetLength()), L'\u25CF');
          picture->DrawText(masked.c_str(), &inner, ink, font.Get(), kOVTextVCenter | kOVTextSingleLine, -1, 255);
        } else {
          Text(picture, inner, ink, font.Get(), kOVTextVCenter | kOVTextSingleLine | kOVTextEllipsis);
        }
        if (kind != kEdit) {
          RECT side{width - height, 0, width, height};
          picture->FillRect(side.left, 1, side.right - 1, height - 1, RGB(230, 230, 230), 255, 255);
          picture->DrawLine(side.left, 1, side.left, height - 1, edge, 255);
          int x = side.left + height / 2;
          int y = height / 2;
          // Four lines, each one pixel lower and two shorter than the last (7, 5, 3 and 1 px),
          // form the arrow pointing down.
          for (int i = 0; i < 4; ++i) picture->DrawLine(x - 3 + i, y - 1 + i, x + 4 - i, y - 1 + i, ink, 255);
        }
        break;
      }
      case kSpin: {
        Frame(picture, box, edge);
        picture->DrawLine(0, height / 2, width, height / 2, edge, 255);
        break;
      }
      case kGroupBox: {
        RECT borders = GetGroupBoxBorders();
        // The top edge lies at half a text line, or at half the top border when that is larger, so
        // that it runs through the middle of the caption.
        int top = std::max<int>(ovui::GetLineHeight() / 2, borders.top / 2);
        const COLORREF line = RGB(200, 200, 200);
        SIZE caption = TextSize(kOVNoWidthLimit);
        // The caption starts at 12 and the edge stops 4 px before and after it. A 70 px caption
        // spans 12 to 82, so the edge runs from 0 to 8 and goes on at 86.
        RECT label{12, 0, 12 + caption.cx, std::max<int>(ovui::GetLineHeight(), caption.cy)};
        // The top line stops around the caption, as a group box draws it.
        picture->DrawLine(0, top, 8, top, line, 255);
        picture->DrawLine(label.right + 4, top, width, top, line, 255);
        picture->DrawLine(0, top, 0, height, line, 255);
        picture->DrawLine(width - 1, top, width - 1, height, line, 255);
        picture->DrawLine(0, height - 1, width, height - 1, line, 255);
        Text(picture, label, ink, font.Get(), kOVTextSingleLine);
        break;
      }
      case kStatic: {
        // This is the same condition as in GetPreferredSize, so a control measured as a bare rule
        // is also drawn as one. There is no text, and the branch ends here.
        if (text.IsEmpty() && (labelOptions & 0x2) != 0) {
          picture->DrawLine(0, height / 2, width, height / 2, RGB(190, 190, 190), 255);
          picture->DrawLine(0, height / 2 + 1, width, height / 2 + 1, RGB(255, 255, 255), 255);
          break;
        }
        COLORREF colour = textColour != static_cast<COLORREF>(-1) ? textColour : ink;
        // A link format wins over a colour that was set with setStaticColors.
        if (format != 0) colour = RGB(0, 102, 204);
        RECT area = box;
        if (labelOptions & 0x1) {
          // This is half of the 12 px that measuring adds for this bit, which leaves the other
          // half on the right and below.
          area.left += 6;
          area.top += 6;
        }
        Text(picture, area, colour, font.Get(), kOVTextWrap);
        if ((labelOptions & 0x2) != 0) {
          // A caption with a rule: the line runs on after the text.
          SIZE used = TextSize(kOVNoWidthLimit);
          int y = std::min<int>(height - 1, used.cy / 2);
          // The rule is drawn only where room is left: after a 70 px text in a 200 px control it
          // runs from 78 to 200, and in a 75 px control it is left out.
          if (used.cx + 8 < width) picture->DrawLine(used.cx + 8, y, width, y, RGB(190, 190, 190), 255);
        }
        if (format != 0) {
          SIZE used = TextSize(kOVNoWidthLimit);
          // The underline is as long as the unwrapped text but stops at the control's edge.
          picture->DrawLine(0, used.cy - 1, std::min<int>(width, used.cx), used.cy - 1, colour, 255);
        }
        break;
      }
      case kImage: {
        // The smaller side decides, so a stretched image control still shows a square.
        RECT square{0, 0, std::min(width, height), std::min(width, height)};
        picture->FillGradient(&square, RGB(70, 140, 220), RGB(120, 200, 120), RGB(40, 90, 180), RGB(240, 200, 60),
                              255);
        break;
      }
      case kList:
      case kOptionList:
      case kListEditor: {
        picture->FillRect(0, 0, width, height, field, 255, 255);
        Frame(picture, box, edge);
        int line = ovui::GetLineHeight() + 2;
        const wchar_t* rows[] = {L"First entry", L"Second entry", L"Third entry"};
        // A row is drawn only if it fits completely. With 17 px rows a height of 66 shows all
        // three (3 + 51 = 54), and a height of 50 shows two.
        for (int i = 0; i < 3 && 3 + (i + 1) * line <= height; ++i) {
          RECT row{3, 3 + i * line, width - 3, 3 + (i + 1) * line};
          if (i == 0) picture->FillRect(row.left, row.top, row.right, row.bottom, RGB(204, 228, 247), 255, 255);
          // An option list indents its text by 20 px to leave room for the 11 px box drawn in
          // front of it.
          RECT textBox{row.left + (kind == kOptionList ? 20 : 4), row.top, row.right, row.bottom};
          if (kind == kOptionList) {
            int top = row.top + (line - 11) / 2;
            RECT mark{row.left + 4, top, row.left + 15, top + 11};
            Frame(picture, mark, edge);
          }
          picture->DrawText(rows[i], &textBox, ink, font.Get(), kOVTextVCenter | kOVTextSingleLine, -1, 255);
        }
        break;
      }
      case kProgress: {
        picture->FillRect(0, 0, width, height, RGB(230, 230, 230), 255, 255);
        Frame(picture, box, RGB(188, 188, 188));
        // At least 1, because equal limits would otherwise divide by zero in the next line.
        int span = std::max(1, maximum - minimum);
        // The position is first limited to the range, so the bar never leaves its frame. In a 202
        // px bar from 0 to 100, position 25 fills 200 * 25 / 100 = 50 px; dividing first would
        // lose the fraction.
        int filled = (width - 2) * std::clamp(number - minimum, 0, span) / span;
        picture->FillRect(1, 1, 1 + filled, height - 1, RGB(6, 176, 37), 255, 255);
        break;
      }
      case kSlider: {
        int y = height / 2;
        picture->FillRect(0, y - 2, width, y + 2, RGB(200, 200, 200), 255, 255);
        int span = std::max(1, maximum - minimum);
        // The 10 px thumb is taken off the width, so that at the maximum it ends at the right
        // edge. At a width of 110 and a value of 50 of 100 it starts at 50.
        int x = (width - 10) * std::clamp(number - minimum, 0, span) / span;
        picture->FillRect(x, 2, x + 10, height - 2, RGB(0, 120, 215), 255, 255);
        break;
      }
      case kTabBar: {
        const wchar_t* tabs[] = {L"General", L"Advanced"};
        RECT boxes[2];
        int x = 0;
        // The boxes are worked out before anything is drawn, because the drawing goes in the
        // opposite order. Each tab is its text plus 24 px, the next begins 2 px further on, and
        // the unselected one starts 3 px lower.
        for (int i = 0; i < 2; ++i) {
          SIZE size = ovui::MeasureLayoutText(OVString(tabs[i]), font.Get(), kOVTextSingleLine, kOVNoWidthLimit);
          boxes[i] = RECT{x, i == 0 ? 0 : 3, x + size.cx + 24, height};
          x = boxes[i].right + 2;
        }
        // The selected tab last, over its neighbour's edge.
        for (int i : {1, 0}) {
          RECT tab = boxes[i];
          picture->FillRect(tab.left, tab.top, tab.right, tab.bottom, i == 0 ? field : RGB(232, 232, 232), 255,
                            255);
          Frame(picture, tab, edge);
          picture->DrawText(tabs[i], &tab, ink, font.Get(), kOVTextCenter | kOVTextVCenter | kOVTextSingleLine, -1,
                            255);
        }
        picture->DrawLine(x, height - 1, width, height - 1, edge, 255);
        break;
      }
    }
    // The base class draws after the likeness is finished, and its answer is the result.
    return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
  }

  // A button fires its click when the button goes up where it went down.
  LRESULT OnLButtonDown(int x, int y) override {
    // Kinds other than the button leave the mouse to the base class, so clicking a check box does
    // not change its mark here.
    if (kind != kButton) return OVControlWnd::OnLButtonDown(x, y);
    pressed_ = true;
    // With the capture the button also hears about a release outside its area. Without it pressed_
    // could stay set, and a later release over the button would count as a click.
    SetCapture();
    return 0;
  }
  LRESULT OnLButtonUp(int x, int y) override {
    if (kind != kButton) return OVControlWnd::OnLButtonUp(x, y);
    // Both parts are needed: the press must have begun here, and the release must still be over
    // the button.
    bool click = pressed_ && HitTest(x, y, true);
    pressed_ = false;
    // The pressed state and the capture are cleared before the event is fired, since afterwards
    // this object may no longer exist.
    ReleaseCapture();
    if (click) {
      // Counted before the event, so a handler that looks at the counter already sees this click.
      ++clicks;
      // The handlers may end the dialog and delete this button: nothing after this.
      FireEvent(kClickEvent, false, 0);
    }
    return 0;
  }

 private:
  SIZE TextSize(int width, int flags = 0) {
    OVOwnedRef<OVFont> font;
    GetFont(font);
    SIZE size = ovui::MeasureLayoutText(text, font.Get(), flags, width);
    // A text that measures no height, such as an empty one, still counts as one line, which keeps
    // captions and labels from collapsing.
    if (size.cy <= 0) size.cy = ovui::GetLineHeight();
    return size;
  }
  void Text(OVPicture* picture, RECT area, COLORREF colour, OVFont* font, int flags) {
    picture->DrawText(text.GetText(), &area, colour, font, flags, -1, 255);
  }
  static void Frame(OVPicture* picture, const RECT& box, COLORREF colour) {
    // The same colour for both edge pairs turns the 3D rectangle into a flat frame.
    picture->Draw3DRect(box.left, box.top, box.right, box.bottom, colour, colour, 255);
  }

  // True from a press on the button until the next release, wherever that happens.
  bool pressed_ = false;
};

// The cast is unchecked: the caller must know that the control came from the makers below. Null
// stays null. Where the origin is uncertain, StandInControl::Of is the one to use.
inline StandInControl* StandIn(OVControlWnd* control) { return static_cast<StandInControl*>(control); }
inline StandInControl* StandIn(const OVWndRef& reference) { return static_cast<StandInControl*>(reference.Get()); }

// The maker table of the stand-ins: every kind the factory makes.
inline ovui::OVControlMakers StandInMakers() {
  using Kind = StandInControl::Kind;
  // Static, so that the lambdas below can use it without capturing it. A lambda with a capture
  // does not convert to the plain function pointers of the table.
  static auto make = [](Kind kind, const OVWndRef& parent, const OVString& text, int id) -> StandInControl* {
    // The new object is handed out as a raw pointer and belongs to the caller.
    return (new StandInControl(kind, text))->Make(parent, id);
  };
  ovui::OVControlMakers makers;
  makers.button = [](const OVWndRef& parent, const OVString& caption, int id) -> OVControlWnd* {
    return make(StandInControl::kButton, parent, caption, id);
  };
  makers.setButtonSections = [](OVControlWnd* button, const OVString& frame, const OVString&) {
    // Of the two sections only the frame section is kept; a test cannot see the other one.
    StandIn(button)->second = frame;
  };
  makers.checkbox = [](const OVWndRef& parent, const OVString& caption, int id, bool checked) -> OVControlWnd* {
    StandInControl* box = make(StandInControl::kCheckbox, parent, caption, id);
    box->number = checked;
    return box;
  };
  makers.radio = [](const OVWndRef& parent, OVRadioGroup*, const OVString& caption, int id,
                    bool checked) -> OVControlWnd* {
    StandInControl* radio = make(StandInControl::kRadio, parent, caption, id);
    // The group is ignored, so checking one radio button does not clear the others.
    radio->number = checked;
    return radio;
  };
  makers.spinButton = [](const OVWndRef& parent, int kind, int id) -> OVControlWnd* {
    StandInControl* spin = make(StandInControl::kSpin, parent, OVString(), id);
    spin->number = kind;
    return spin;
  };
  makers.comboBox = [](const OVWndRef& parent, int style, int id) -> OVControlWnd* {
    // The combo box shows this text until a selection or SetText replaces it. It is no item, so
    // the selection is still -1.
    StandInControl* combo = make(StandInControl::kCombo, parent, OVString(L"Choice"), id);
    combo->number = style;
    return combo;
  };
  // Connected but empty: the combo box paints its arrow and never opens a list.
  makers.attachDropDown = [](OVControlWnd*) {};
  makers.edit = [](const OVWndRef& parent, const OVString& text, int id) -> OVControlWnd* {
    return make(StandInControl::kEdit, parent, text, id);
  };
  makers.filenameField = [](const OVWndRef& parent, const OVString& path, int mode,
                            const OVString&) -> OVControlWnd* {
    // The path is kept as the control's text, where GetText and the path hook read it. The maker
    // is given no id, so it stays 0.
    StandInControl* field = make(StandInControl::kFilename, parent, path, 0);
    field->number = mode;
    return field;
  };
  makers.groupBox = [](OVWnd* owner, const OVString& caption) -> OVControlWnd* {
    return make(StandInControl::kGroupBox, OVWndRef(owner), caption, 0);
  };
  makers.staticText = [](const OVWndRef& parent, const OVString& text, int id) -> OVControlWnd* {
    return make(StandInControl::kStatic, parent, text, id);
  };
  makers.modifyStatic = [](OVControlWnd* label, DWORD textRemove, DWORD textAdd, DWORD labelRemove,
                           DWORD labelAdd) {
    StandInControl* text = StandIn(label);
    // Removing comes first, so a bit named in both masks ends up set: 0x3 with 0x1 removed and 0x5
    // added becomes 0x2 and then 0x7.
    text->textFlags = (text->textFlags & ~textRemove) | textAdd;
    text->labelOptions = (text->labelOptions & ~labelRemove) | labelAdd;
  };
  makers.setStaticColors = [](OVControlWnd* label, COLORREF text, COLORREF, COLORREF) {
    // The link and hover colours are dropped; links are drawn in one fixed colour.
    StandIn(label)->textColour = text;
  };
  makers.setStaticFormat = [](OVControlWnd* label, int format) {
    StandIn(label)->format = format;
    // A link has to be reachable from the keyboard, and a text set back to format 0 stops being a
    // tab stop.
    label->SetTabStop(format != 0);
  };
  makers.setStaticLinkTarget = [](OVControlWnd* label, const OVString& target) { StandIn(label)->second = target; };
  makers.image = [](const OVWndRef& parent, int id, OVPicture* picture, bool owned, COLORREF) -> OVControlWnd* {
    // A picture handed over with ownership is not kept, so it is destroyed at once and would
    // otherwise leak. One that stays with the caller is left alone.
    if (picture != nullptr && owned) picture->Destroy(1);
    return make(StandInControl::kImage, parent, OVString(), id);
  };
  // This and the next two setters share one field, so the last call decides what a test finds
  // there. Nothing is loaded.
  makers.loadImageFile = [](OVControlWnd* image, const OVString& path) { StandIn(image)->second = path; };
  makers.setImageName = [](OVControlWnd* image, const OVString& name) { StandIn(image)->second = name; };
  makers.setSkinImage = [](OVControlWnd* image, const OVString& section, const OVString&) {
    StandIn(image)->second = section;
  };
  makers.list = [](const OVWndRef& parent, int id) -> OVControlWnd* {
    return make(StandInControl::kList, parent, OVString(), id);
  };
  makers.listEditor = [](const OVWndRef& parent) -> OVControlWnd* {
    // The editor starts with id 0 and gets its real one from createListEditor, which is called
    // once the factory has added it.
    return make(StandInControl::kListEditor, parent, OVString(), 0);
  };
  makers.createListEditor = [](OVControlWnd* editor, const OVWndRef&, int id) { editor->SetDlgCtrlID(id); };
  makers.optionList = [](const OVWndRef& parent) -> OVControlWnd* {
    return make(StandInControl::kOptionList, parent, OVString(), 0);
  };
  makers.progressBar = [](const OVWndRef& parent, int id, int position, int minimum, int maximum) -> OVControlWnd* {
    StandInControl* bar = make(StandInControl::kProgress, parent, OVString(), id);
    // The position is stored as given, even outside the range; the drawing limits it.
    bar->number = position;
    bar->minimum = minimum;
    bar->maximum = maximum;
    return bar;
  };
  makers.slider = [](const OVWndRef& parent, int minimum, int maximum, int value, bool) -> OVControlWnd* {
    StandInControl* slider = make(StandInControl::kSlider, parent, OVString(), 0);
    slider->number = value;
    slider->minimum = minimum;
    slider->maximum = maximum;
    return slider;
  };
  makers.tabBar = [](const OVWndRef& parent, int style, int, int) -> OVControlWnd* {
    StandInControl* bar = make(StandInControl::kTabBar, parent, OVString(), 0);
    // The font percentages are dropped and the style is only recorded, so tab bars of different
    // styles look alike.
    bar->number = style;
    return bar;
  };
  return makers;
}

// The entry-field operations on the stand-ins; each does nothing (and reads nothing)
// for a control that is no stand-in of its kind, so the real fields' operations may be
// connected beside them.
inline ovui::OVFieldHooks StandInFieldHooks() {
  using Kind = StandInControl::Kind;
  ovui::OVFieldHooks hooks;
  hooks.setEditPassword = [](OVControlWnd* control, bool on) {
    if (StandInControl* edit = StandInControl::Of(control, Kind::kEdit)) {
      edit->password = on;
      // The text stays the same but looks different, so the repaint has to be asked for here.
      edit->Invalidate(false, nullptr, false);
    }
  };
  hooks.addComboItem = [](OVControlWnd* control, const OVString& text, const OVString& value) {
    if (StandInControl* combo = StandInControl::Of(control, Kind::kCombo)) {
      // Text and value are added together, which keeps the two arrays at equal length. Adding
      // selects nothing.
      combo->itemTexts.Add(text);
      combo->itemValues.Add(value);
    }
  };
  hooks.selectComboText = [](OVControlWnd* control, const OVString& value) {
    StandInControl* combo = StandInControl::Of(control, Kind::kCombo);
    if (combo == nullptr) return false;
    // The old selection is dropped first. The loop also uses it as its stop sign, so of several
    // items with the same value the first one is selected.
    combo->selected = -1;
    for (int i = 0; i < combo->itemValues.GetCount() && combo->selected < 0; ++i) {
      if (combo->itemValues[i] == value) combo->selected = i;
    }
    // When no item has the value, the shown text is emptied too, and the old choice does not stay
    // visible.
    combo->SetText(combo->selected >= 0 ? combo->itemTexts[combo->selected].GetText() : L"");
    return combo->selected >= 0;
  };
  hooks.getComboSelectedItemText = [](OVControlWnd* control) {
    StandInControl* combo = StandInControl::Of(control, Kind::kCombo);
    // What comes back is the value of the item and not the text shown for it, so it can be passed
    // straight to selectComboText.
    return combo != nullptr && combo->selected >= 0 ? combo->itemValues[combo->selected] : OVString();
  };
  hooks.getFilenamePath = [](OVControlWnd* control) {
    StandInControl* field = StandInControl::Of(control, Kind::kFilename);
    if (field == nullptr) return OVFilename();
    // The folder modes end the path in exactly one backslash (an empty text, and a text
    // of two backslashes, stay as they are).
    OVString path = field->text;
    // Modes 3 to 5 are the folder modes. A path ending in two backslashes loses both and gets one
    // back, one without any gets one, and in other modes the text is returned unchanged.
    if (field->number >= 3 && field->number <= 5 && !path.IsEmpty() && path != OVString(L"\\\\")) {
      while (path.GetLength() > 0 && path[path.GetLength() - 1] == L'\\') path = path.Left(path.GetLength() - 1);
      path += L"\\";
    }
    return OVFilename(path);
  };
  return hooks;
}

// hooks with every operation it leaves null taken from the stand-ins'.
inline ovui::OVFieldHooks WithStandInFieldHooks(ovui::OVFieldHooks hooks) {
  const ovui::OVFieldHooks standIns = StandInFieldHooks();
  // Each entry is decided on its own, so a table with just one real operation keeps it and gets
  // the other four from here.
  if (hooks.setEditPassword == nullptr) hooks.setEditPassword = standIns.setEditPassword;
  if (hooks.addComboItem == nullptr) hooks.addComboItem = standIns.addComboItem;
  if (hooks.selectComboText == nullptr) hooks.selectComboText = standIns.selectComboText;
  if (hooks.getComboSelectedItemText == nullptr) hooks.getComboSelectedItemText = standIns.getComboSelectedItemText;
  if (hooks.getFilenamePath == nullptr) hooks.getFilenamePath = standIns.getFilenamePath;
  return hooks;
}

// Connects the stand-in makers and field operations while it lives; the empty tables
// afterwards.
class ScopedStandInMakers {
 public:
  // Both tables are replaced as a whole, including makers and hooks that were connected before.
  ScopedStandInMakers() {
    ovui::SetControlMakers(StandInMakers());
    ovui::SetFieldHooks(StandInFieldHooks());
  }
  ~ScopedStandInMakers() {
    // The earlier tables are not brought back. After an inner scope ends, an outer one that is
    // still alive has no makers left, so scopes should not be nested.
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetFieldHooks(ovui::OVFieldHooks());
  }
  // A copy would empty the global tables when it is destroyed, while the first object still counts
  // on them.
  ScopedStandInMakers(const ScopedStandInMakers&) = delete;
  ScopedStandInMakers& operator=(const ScopedStandInMakers&) = delete;
};

}  // namespace ovuitest
