// OVTabBar: placing overlapping tabs with their labels and close buttons, fitting the
// texts into a maximum width, selection, the hit test on the tabs' pictures (the topmost
// opaque tab wins), paint order and states, clicks and close buttons with posted mouse
// input, and both looks on screen with the default skin, kept as a screenshot.

#include "ui/controls/tabs/OVTabBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkinTestSupport.h"

namespace {

constexpr int kSlant = 8;
constexpr int kOverlap = 6;
constexpr int kSpacing = 6;
constexpr int kMargin = 8;

// A tab picture with slanted sides: the top rows leave a triangle at each end
// transparent, kSlant pixels wide at the top. Image i is ScriptedSkin::ImageColour (i).
class SlantedElement final : public OVSkinElement {
 public:
  explicit SlantedElement(std::vector<ovuitest::ScriptedSkin::Draw>* draws, const wchar_t* section)
      : draws_(draws), section_(section) {}
  bool PaintIntoPicture(OVPicture*, int, int, int) override { return false; }
  bool Draw(OVPicture* surface, RECT rect, int flags) override {
    draws_->push_back(ovuitest::ScriptedSkin::Draw{section_, L"Button", rect, flags, surface});
    if (surface == nullptr) return false;
    for (int y = rect.top; y < rect.bottom; ++y) {
      const int inset = std::max(0, kSlant - static_cast<int>(y - rect.top));
      surface->FillRect(rect.left + inset, y, rect.right - inset, y + 1, ovuitest::ScriptedSkin::ImageColour(flags),
                        255, 255);
    }
    return true;
  }
  bool GetSize(SIZE* out) override {
    *out = SIZE{24, 22};
    return true;
  }
  bool IsValid() override { return true; }
  bool HasTransparency() override { return true; }
  int GetImageCount() override { return 3; }
  RECT GetPlacement(RECT rect) override { return rect; }
  OVPicture* GetPicture() override { return nullptr; }

 private:
  std::vector<ovuitest::ScriptedSkin::Draw>* draws_;
  std::wstring section_;
};

// The scripted skin with slanted tab pictures for both looks.
class TabSkin final : public OVSkinService {
 public:
  TabSkin() {
    for (const wchar_t* section : {L"Tab", L"SplitViewTab"}) {
      scripted.AddElement(section, L"Close", SIZE{10, 10}, 4);
      scripted.SetValue(section, L"OverlapLeft", kOverlap);
      scripted.SetValue(section, L"OverlapRight", kOverlap);
      scripted.SetValue(section, L"ImageToTextSpacing", kSpacing);
      scripted.SetValue(section, L"InternalMarginLeft", kMargin);
      scripted.SetValue(section, L"InternalMarginRight", kMargin);
    }
    scripted.AddElement(L"SplitViewTab", L"BorderRow", SIZE{16, 4}, 1);
    for (const wchar_t* name : {L"LeftBorder", L"RightBorder", L"TopBorder", L"BottomBorder"}) {
      scripted.AddElement(L"Tab", name, SIZE{2, 3}, 1);
    }
  }
  bool Load() override { return true; }
  OVSkinElement* GetElement(const wchar_t* section, const wchar_t* name, bool create) override {
    if (name != nullptr && section != nullptr && std::wstring(name) == L"Button") {
      if (std::wstring(section) == L"Tab") return &plain_;
      if (std::wstring(section) == L"SplitViewTab") return &split_;
    }
    return scripted.GetElement(section, name, create);
  }
  bool HasElement(const wchar_t* section, const wchar_t* name) override {
    return GetElement(section, name, false) != nullptr;
  }
  int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int kind, int flags) override {
    return scripted.GetValue(section, name, defaultValue, kind, flags);
  }
  OVSkinService* SetMode(int) override { return this; }
  uint8_t GetMode() override { return 0; }
  HICON LoadIcon(const wchar_t*, int) override { return nullptr; }
  bool SetSkinFile(const wchar_t*) override { return true; }
  bool IsSkinActive() override { return true; }
  bool AttachWindow(HWND) override { return false; }
  RECT GetRect(const wchar_t*, const wchar_t*, RECT defaultRect, int) override { return defaultRect; }

  ovuitest::ScriptedSkin scripted;

 private:
  SlantedElement plain_{&scripted.draws, L"Tab"};
  SlantedElement split_{&scripted.draws, L"SplitViewTab"};
};

// Records the bar's events.
class Owner : public ovuitest::TestWnd {
 public:
  void OnEvent(OVWndEvent* event) {
    events.push_back({event->code, event->value});
    if (event->code == OVTabBar::kEventTabClosePressed && closeRemoves && bar != nullptr) {
      // The owner closes the tab at once: the layout that follows removes the very
      // button whose click is running.
      bar->RemoveTab(bar->GetSelectedTab());
      bar->SelectTab(0, false, true);
    }
  }
  std::vector<std::pair<int, int>> events;
  OVTabBar* bar = nullptr;
  bool closeRemoves = false;
};

class TabBarFixture : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ovui::ConnectControls();
    previous_ = ovui::SetSkinServiceOverride(&skin_);
    host_.Create(nullptr);
    host_.rect = RECT{0, 0, 600, 200};
    owner_.Create(nullptr);
  }
  void TearDown() override {
    host_.RemoveAllChildren();
    ovui::SetSkinServiceOverride(previous_);
    ovuitest::ModulesTest::TearDown();
  }
  // A bar of style with tabs "Alpha", "Beta", "Gamma" (fixed widths when given), laid
  // out at rect.
  OVTabBar* MakeBar(int style, const RECT& rect, const std::vector<int>& fixedWidths = {}) {
    auto* bar = new OVTabBar(style);
    bar->Create(OVWndRef(&host_));
    host_.AddChild(OVWndRef(bar), true);
    const wchar_t* texts[] = {L"Alpha", L"Beta", L"Gamma"};
    for (int i = 0; i < 3; ++i) {
      OVTabBar::TabSpec spec;
      spec.text = texts[i];
      auto* tab = new OVTabBar::Tab(spec);
      if (i < static_cast<int>(fixedWidths.size())) tab->fixedWidth = fixedWidths[i];
      bar->InsertTab(tab, 0x7fffffff);
    }
    for (int code : {OVTabBar::kEventTabSelected, OVTabBar::kEventTabClosePressed}) {
      bar->BindCommand(&owner_, code, &Owner::OnEvent);
    }
    owner_.bar = bar;
    bar->SetWindowPos(rect, 0, OVWndRef());
    bar->Relayout(true);
    return bar;
  }
  static int Width(const RECT& rect) { return rect.right - rect.left; }

  TabSkin skin_;
  OVSkinService* previous_ = nullptr;
  ovctrltest::HostWnd host_;
  Owner owner_;
};

using OVTabBarLayout = TabBarFixture;
using OVTabBarSelection = TabBarFixture;
using OVTabBarPaint = TabBarFixture;

TEST_F(OVTabBarLayout, PlaceTab_MarginsOverlapsLabelsAndTheSelectedTabsCloseButton) {
  for (int style : {0, OVTabBar::kStyleSplitView}) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    OVTabBar* bar = MakeBar(style, RECT{0, 0, 500, 60});
    bar->GetTab(1)->closeButton = true;
    bar->GetTab(2)->closeButton = true;
    ASSERT_TRUE(bar->SelectTab(1, false, false));
    const int firstOffset = style == OVTabBar::kStyleSplitView ? 8 : 0;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const OVTabBar::Tab* tab = bar->GetTab(i);
      EXPECT_EQ(tab->index, i);
      // The first overlap lies outside: the row starts OverlapLeft left of 0.
      const int pad = i == 0 ? firstOffset : kOverlap;
      const int expectedLeft = i == 0 ? -kOverlap : static_cast<int>(bar->GetTab(i - 1)->cell.right) - 2 * kOverlap;
      EXPECT_EQ(tab->cell.left, expectedLeft);
      EXPECT_EQ(tab->label.left, tab->cell.left + pad + kMargin);
      EXPECT_GT(Width(tab->label), 0);
      const int closeWidth = i == 1 ? 10 + kSpacing : 0;
      EXPECT_EQ(Width(tab->close), i == 1 ? 10 : 0);
      EXPECT_EQ(tab->cell.right, tab->label.right + kSpacing + closeWidth + kMargin - kSpacing + kOverlap);
      // Each tab with a measured text has its label at the text box, one pixel lower
      // for the selected tab.
      OVWndRef label = bar->GetLabel(i);
      ASSERT_TRUE(label.IsSet());
      RECT placed = label.Get()->GetRectInParent();
      EXPECT_EQ(placed.left, tab->label.left);
      EXPECT_EQ(placed.top, tab->label.top + (i == 1 ? 1 : 0));
      EXPECT_EQ(static_cast<OVStatic*>(label.Get())->GetText(), OVString(i == 0 ? L"Alpha" : (i == 1 ? L"Beta" : L"Gamma")));
    }
    // Only the selected tab shows its close button: the section's "Close" picture.
    ASSERT_EQ(bar->GetCloseButtonCount(), 1);
    auto* close = static_cast<OVButton*>(bar->GetCloseButton(0).Get());
    EXPECT_EQ(close->GetFrameSection(), bar->GetSkinSection());
    EXPECT_EQ(close->GetSkinSection(), OVString(L"Close"));
    EXPECT_EQ(close->GetRectInParent().left, bar->GetTab(1)->close.left);
    // A layout rebuilds the children: the old ones are gone from the bar.
    OVWndRef oldLabel = bar->GetLabel(0);
    bar->Relayout(true);
    EXPECT_FALSE(bar->ContainsChild(oldLabel));
    EXPECT_EQ(bar->GetChildCount(), 4);
    host_.RemoveAllChildren();
  }
}

TEST_F(OVTabBarLayout, MaximumWidth_TheSelectedTabKeepsItsTextWhileTheOthersShrink) {
  // The row's fixed part (everything but the texts), from a layout without a limit.
  OVTabBar* bar = MakeBar(0, RECT{0, 0, 560, 60}, {100, 100, 100});
  ASSERT_TRUE(bar->SelectTab(1, false, false));
  // (The row starts OverlapLeft left of 0; the fitting places it from 0.)
  const int fixedPart = bar->GetTab(2)->cell.right + kOverlap - 300 - 3 * kSpacing;
  struct Case {
    int room;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {400, {100, 100, 100}},
      {250, {75, 100, 75}},
      // Even the selected text does not fit: all shrink.
      {90, {30, 30, 30}},
      {0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    bar->SetMaximumWidth(fixedPart + kOverlap + c.room);
    bar->Relayout(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Width(bar->GetTabLabelRect(i)), c.widths[i]) << i;
  }
  bar->SetMaximumWidth(0);
  bar->Relayout(true);
  EXPECT_EQ(Width(bar->GetTabLabelRect(0)), 100);
  // Tabs of a fixed width are not given labels.
  EXPECT_FALSE(bar->GetLabel(0).IsSet());
}

TEST_F(OVTabBarSelection, SelectTab_RefusalsToggleAndTheBorderRow) {
  OVTabBar* bar = MakeBar(OVTabBar::kStyleSplitView, RECT{0, 0, 500, 40});
  EXPECT_EQ(bar->GetBorderRowHeight(), 4);
  struct Case {
    int index;
    bool toggle;
    bool force;
    bool freeSelection;
    bool answer;
    int selected;
  };
  const Case cases[] = {
      {0, false, false, false, false, 0},   // already selected
      {2, false, false, false, true, 2},
      {3, false, false, false, false, 2},   // no such tab
      {-1, false, false, false, false, 2},
      {5, false, true, false, true, 5},     // forced
      {1, false, false, false, true, 1},
      {1, true, false, false, false, 1},    // toggling needs free selection
      {1, true, false, true, true, -1},     // free selection: toggled off
      {7, false, false, true, true, 7},     // any number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " toggle " << c.toggle << " force " << c.force);
    bar->SetFreeSelection(c.freeSelection);
    EXPECT_EQ(bar->SelectTab(c.index, c.toggle, c.force), c.answer);
    EXPECT_EQ(bar->GetSelectedTab(), c.selected);
    // The border row shows only under a valid selected tab.
    EXPECT_EQ(bar->GetBorderRowHeight(), c.selected >= 0 && c.selected < 3 ? 4 : 0);
  }
  EXPECT_TRUE(owner_.events.empty());
}

TEST_F(OVTabBarSelection, HitTestTab_TheTopmostOpaqueTabWins) {
  OVTabBar* bar = MakeBar(0, RECT{0, 0, 500, 60});
  // Selected 0: tab 1 lies over tab 2, tab 0 over tab 1.
  const RECT one = bar->GetTab(1)->cell;
  const RECT two = bar->GetTab(2)->cell;
  ASSERT_EQ(two.left, one.right - 2 * kOverlap);
  const int lowest = one.bottom - 1;
  struct Case {
    const char* name;
    int x;
    int y;
    int tab;
  };
  const Case cases[] = {
      {"overlap, lower rows: the tab drawn on top", one.right - kOverlap, lowest, 1},
      {"overlap, top row: both corners transparent", one.right - kOverlap, one.top, -1},
      {"top row where only the tab beneath is opaque", one.right - 2, one.top, 2},
      {"middle of a tab", (two.left + two.right) / 2, lowest, 2},
      {"selected tab over its neighbour", bar->GetTab(0)->cell.right - kOverlap, lowest, 0},
      {"right of every tab", two.right + 5, lowest, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bar->HitTestTab(c.x, c.y), c.tab);
  }
  // The bar lets clicks far right of its tabs through, except on its border row.
  EXPECT_TRUE(bar->HitTest(two.right + 31, 5, false));
  EXPECT_FALSE(bar->HitTest(two.right + 32, 5, false));
}

TEST_F(OVTabBarSelection, Borders_StripSizeAndThePageInsets) {
  OVTabBar* plain = MakeBar(0, RECT{0, 0, 500, 120});
  RECT borders = plain->GetTabBorders(false);
  EXPECT_EQ(borders.left, 2);
  EXPECT_EQ(borders.right, 2);
  EXPECT_EQ(borders.bottom, 3);
  EXPECT_EQ(borders.top, GetWindowFrameSkinMetric());
  RECT gapped = plain->GetTabBorders(true);
  EXPECT_EQ(gapped.left, 2 + 8);
  EXPECT_EQ(gapped.top, GetWindowFrameSkinMetric() + 8);
  SIZE strip{0, 0};
  plain->GetStripSize(&strip, 10);
  EXPECT_EQ(strip.cx, 10 + plain->GetTab(2)->cell.right);
  EXPECT_EQ(strip.cy, 22);
  OVTabBar* split = MakeBar(OVTabBar::kStyleSplitView, RECT{0, 0, 500, 40});
  borders = split->GetTabBorders(true);
  EXPECT_EQ(borders.left + borders.top + borders.right + borders.bottom, 0);
  EXPECT_EQ(split->GetStripSize(nullptr, 0).cy, 22 + 4);
}

TEST_F(OVTabBarPaint, OnDraw_FrameThenTabsInPaintOrderWithTheirStates) {
  struct Case {
    int style;
    std::vector<std::wstring> frame;
    int selectedState;
    int hotState;
  };
  const Case cases[] = {
      {0, {L"LeftBorder", L"RightBorder", L"BottomBorder", L"TopBorder"}, 2, 1},
      {OVTabBar::kStyleSplitView, {}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    OVTabBar* bar = MakeBar(c.style, RECT{0, 0, 500, 60});
    ASSERT_TRUE(bar->SelectTab(1, false, false));
    const RECT two = bar->GetTab(2)->cell;
    const POINT hot{(two.left + two.right) / 2, two.bottom - 2};
    skin_.scripted.draws.clear();
    OVCanvas canvas(500, 60);
    bar->OnDraw(&canvas, RECT{0, 0, 500, 60}, hot.x, hot.y);
    std::vector<std::wstring> frame;
    std::vector<std::pair<RECT, int>> tabs;
    bool borderRowFirst = false;
    for (const auto& draw : skin_.scripted.draws) {
      if (draw.name == L"Button" && draw.surface != nullptr && draw.rect.left != 0) {
        tabs.push_back({draw.rect, draw.index});
      } else if (draw.name == L"BorderRow") {
        borderRowFirst = tabs.size() == 2;
      } else if (draw.name != L"Button" && draw.name != L"Close") {
        frame.push_back(draw.name);
      }
    }
    EXPECT_EQ(frame, c.frame);
    // Painted: the hot test's pictures (drawn at 0) aside, tab 2, tab 0, then the
    // selected tab 1 on top.
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].first.left, bar->GetTab(2)->cell.left);
    EXPECT_EQ(tabs[0].second, c.hotState);
    EXPECT_EQ(tabs[1].first.left, bar->GetTab(0)->cell.left);
    EXPECT_EQ(tabs[1].second, 0);
    EXPECT_EQ(tabs[2].first.left, bar->GetTab(1)->cell.left);
    EXPECT_EQ(tabs[2].second, c.selectedState);
    // The split view's border row goes under the selected tab, in its picture.
    EXPECT_EQ(borderRowFirst, c.style == OVTabBar::kStyleSplitView);
    host_.RemoveAllChildren();
  }
}

TEST_F(OVTabBarPaint, OnDraw_LabelColoursOfTheSelectedHotAndOtherTabs) {
  constexpr COLORREF kSkinText = RGB(1, 1, 1);
  constexpr COLORREF kSkinSelected = RGB(2, 2, 2);
  constexpr COLORREF kSkinOver = RGB(3, 3, 3);
  constexpr COLORREF kTabText = RGB(4, 4, 4);
  constexpr COLORREF kTabSelected = RGB(5, 5, 5);
  constexpr COLORREF kNone = static_cast<COLORREF>(-1);
  struct Case {
    const char* name;
    int style;
    bool skinOver;          // the skin has "OverTextColor"
    bool tabColours;        // every tab has its own two colours
    COLORREF other, selected, hot;  // label colours of tabs 0, 1 (selected) and 2 (hot)
  };
  const Case cases[] = {
      {"skin colours", 0, true, false, kSkinText, kSkinSelected, kSkinOver},
      {"the tab's own colours; hover still wins", 0, true, true, kTabText, kTabSelected, kSkinOver},
      {"no hover colour: the tab's colour", 0, false, true, kTabText, kTabSelected, kTabText},
      {"no hover colour: the skin's text colour", 0, false, false, kSkinText, kSkinSelected, kSkinText},
      {"the split view reads the same values", OVTabBar::kStyleSplitView, true, false, kSkinText, kSkinSelected,
       kSkinOver},
  };
  skin_.scripted.SetValue(L"Tab", L"TextColor", static_cast<int>(kSkinText));
  skin_.scripted.SetValue(L"Tab", L"SelectedTextColor", static_cast<int>(kSkinSelected));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skin_.scripted.SetValue(L"Tab", L"OverTextColor", c.skinOver ? static_cast<int>(kSkinOver) : -1);
    OVTabBar* bar = MakeBar(c.style, RECT{0, 0, 500, 60});
    ASSERT_TRUE(bar->SelectTab(1, false, false));
    for (int i = 0; i < 3; ++i) {
      bar->GetTab(i)->spec.textColour = c.tabColours ? kTabText : kNone;
      bar->GetTab(i)->spec.selectedTextColour = c.tabColours ? kTabSelected : kNone;
    }
    const RECT two = bar->GetTab(2)->cell;
    OVCanvas canvas(500, 60);
    bar->OnDraw(&canvas, RECT{0, 0, 500, 60}, (two.left + two.right) / 2, two.bottom - 2);
    const COLORREF expected[] = {c.other, c.selected, c.hot};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      auto* label = static_cast<OVStatic*>(bar->GetLabel(i).Get());
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->GetNormalColour(), expected[i]);
    }
    host_.RemoveAllChildren();
  }
}

// ---- Posted mouse input on the screen ----

class OVTabBarWindow : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ovui::ConnectControls();
  }
  // The click follows the release on a one-millisecond timer, which a loaded machine can
  // deliver late: with reported, the messages are handled until it holds (at most 5 s);
  // without, for a tenth of a second, time for a click that should not come to show.
  void Click(HWND window, POINT down, POINT up, const std::function<bool()>& reported = nullptr) {
    ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(down.x, down.y));
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    ::PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    if (reported) {
      ovtest::PumpUntil(reported, 5000);
    } else {
      ovtest::PumpUntil([] { return false; }, 100);
    }
  }
};

TEST_F(OVTabBarWindow, Clicks_SelectOnReleaseOverTheSameTabAndCloseButtonsReport) {
  TabSkin skin;
  OVSkinService* previous = ovui::SetSkinServiceOverride(&skin);
  {
    ovctrltest::FormWnd form;
    ASSERT_TRUE(form.CreateAt(RECT{60, 60, 560, 160}));
    OVWndRefT<OVTabBar> made = form.CreateTabBar(0, 100, 100);
    ASSERT_TRUE(made.IsSet());
    OVTabBar* bar = made.Get();
    Owner owner;
    owner.Create(nullptr);
    owner.bar = bar;
    for (const wchar_t* text : {L"Alpha", L"Beta", L"Gamma"}) {
      OVTabBar::TabSpec spec;
      spec.text = text;
      auto* tab = new OVTabBar::Tab(spec);
      tab->closeButton = true;
      bar->InsertTab(tab, 0x7fffffff);
    }
    for (int code : {OVTabBar::kEventTabSelected, OVTabBar::kEventTabClosePressed}) {
      bar->BindCommand(&owner, code, &Owner::OnEvent);
    }
    bar->SetWindowPos(RECT{10, 10, 490, 90}, 0, OVWndRef());
    bar->Relayout(true);
    ovuitest::PumpMessages();
    auto middle = [&](int index) {
      const RECT cell = bar->GetTab(index)->cell;
      return POINT{10 + (cell.left + cell.right) / 2, 10 + cell.bottom - 3};
    };

    // Released over another tab: nothing.
    Click(form.GetHwnd(), middle(2), middle(1));
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(bar->GetSelectedTab(), 0);
    // Pressed and released over tab 2: selected, event 80 once.
    Click(form.GetHwnd(), middle(2), middle(2), [&] { return !owner.events.empty(); });
    EXPECT_EQ(owner.events, (std::vector<std::pair<int, int>>{{80, 2}}));
    EXPECT_EQ(bar->GetSelectedTab(), 2);
    // The selected tab again: nothing.
    Click(form.GetHwnd(), middle(2), middle(2));
    EXPECT_EQ(owner.events.size(), 1u);

    // Its close button reports its position; the owner closes the tab at once.
    ASSERT_EQ(bar->GetCloseButtonCount(), 1);
    owner.events.clear();
    owner.closeRemoves = true;
    const RECT close = bar->GetTab(2)->close;
    const POINT onClose{10 + (close.left + close.right) / 2, 10 + (close.top + close.bottom) / 2};
    Click(form.GetHwnd(), onClose, onClose, [&] { return !owner.events.empty(); });
    EXPECT_EQ(owner.events, (std::vector<std::pair<int, int>>{{81, 0}}));
    EXPECT_EQ(bar->GetTabCount(), 2);
    EXPECT_EQ(bar->GetSelectedTab(), 0);
    form.Destroy();
    ovuitest::PumpMessages();
  }
  ovui::SetSkinServiceOverride(previous);
}

TEST_F(OVTabBarWindow, Window_BothLooksWithTheDefaultSkin) {
  ovctrltest::FormWnd form;
  ASSERT_TRUE(form.CreateAt(RECT{40, 40, 460, 240}));
  struct Look {
    int style;
    RECT rect;
  };
  const Look looks[] = {{0, RECT{10, 10, 410, 120}}, {OVTabBar::kStyleSplitView, RECT{10, 140, 410, 172}}};
  for (const Look& look : looks) {
    OVWndRefT<OVTabBar> made = form.CreateTabBar(look.style, 100, 100);
    ASSERT_TRUE(made.IsSet());
    OVTabBar* bar = made.Get();
    for (const wchar_t* text : {L"General", L"Downloads", L"Advanced"}) {
      OVTabBar::TabSpec spec;
      spec.text = text;
      auto* tab = new OVTabBar::Tab(spec);
      tab->closeButton = look.style == OVTabBar::kStyleSplitView;
      bar->InsertTab(tab, 0x7fffffff);
    }
    bar->SelectTab(1, false, false);
    bar->SetWindowPos(look.rect, 0, OVWndRef());
    bar->Relayout(true);
    EXPECT_EQ(bar->GetLabel(1).IsSet(), true);
  }
  form.Invalidate(true, nullptr, true);
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(form.GetHwnd(), L"tab_bars.png");
  EXPECT_FALSE(path.empty());
  form.Destroy();
  ovuitest::PumpMessages();
}

}  // namespace
