// The composite's control factory over recording makers: allotted and fixed control
// ids, captions and arguments handed to the makers, the static texts' flags, fonts and
// formats, captions linked to their controls, and kinds without a maker.

#include "ui/framework/composite/OVCompositeWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/OVTestStrings.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::PlainWindow;
using ovuitest::TestWnd;

// What a maker made: the kind, the texts and numbers it was given, and the settings the
// factory changed afterwards.
class FakeControl : public OVControlWnd {
 public:
  // The id is set after Create(parent), once the window exists. Makers whose signature carries no
  // id pass 0, and the tests read that 0 back to show that no id was allotted to such a kind.
  FakeControl(const OVWndRef& parent, const char* kindName, const OVString& textValue, int id) : kind(kindName) {
    text = textValue;
    Create(parent);
    SetDlgCtrlID(id);
  }
  // Besides being compared by the tests, the kind decides the measured size: the exact text
  // "static" selects the caption formula in GetPreferredSize.
  std::string kind;
  OVString text;
  OVString second;  // path, link target, frame section, ...
  OVString third;
  // Makers with several numeric arguments pack them into this one value in decimal fields, so one
  // comparison covers them all; an image keeps its background colour here.
  int number = 0;   // checked, style, mode, kind, minimum
  // Both flag words start at 0 and change only through modifyStatic, so the tests read the net
  // result of the factory's calls and not a real label's default styles.
  DWORD textFlags = 0;
  DWORD labelOptions = 0;
  int format = 0;
  // A counter and not a flag, so attaching a second drop-down to the same combo box would show up
  // as 2.
  int dropDowns = 0;
  OVWnd* owner = nullptr;
  // Stays -1 until createListEditor runs. It then holds the id, or -2 if the editor was not yet
  // among the composite's children.
  int createdWithId = -1;

  // Measured as the layout tests' windows are: a caption 7 px a character (an empty one
  // 0 wide) and 15 high, any other control 100 x 23.
  SIZE GetPreferredSize(const OVSizeQuery&) override {
    // "Name:" measures 5 * 7 = 35 px and "Folder:" 49 px. The expected rectangles of the labeled
    // rows are built on these widths, so a change here moves them too.
    if (kind == "static") return SIZE{7 * text.GetLength(), 15};
    return SIZE{100, 23};
  }
};

// The cast is unchecked, so it may be used only on controls made while RecordingMakers is
// installed. A null pointer passes through as null, which callers test before reading fields.
FakeControl* Fake(OVControlWnd* control) { return static_cast<FakeControl*>(control); }
FakeControl* Fake(const OVWndRef& reference) { return static_cast<FakeControl*>(reference.Get()); }

// The lambdas capture nothing. All they record lives in the fake control itself, so the table can
// be handed over by value and the tests need no shared log.
ovui::OVControlMakers RecordingMakers() {
  ovui::OVControlMakers makers;
  makers.button = [](const OVWndRef& parent, const OVString& caption, int id) -> OVControlWnd* {
    auto* button = new FakeControl(parent, "button", caption, id);
    button->SetTabStop(true);  // as the button family does
    return button;
  };
  // A separate step after the button maker: the sections arrive on a button that already exists,
  // and the caption stays in text.
  makers.setButtonSections = [](OVControlWnd* button, const OVString& frame, const OVString& skin) {
    Fake(button)->second = frame;
    Fake(button)->third = skin;
  };
  makers.checkbox = [](const OVWndRef& parent, const OVString& caption, int id, bool checked) -> OVControlWnd* {
    auto* box = new FakeControl(parent, "checkbox", caption, id);
    box->number = checked;
    return box;
  };
  makers.radio = [](const OVWndRef& parent, OVRadioGroup*, const OVString& caption, int id,
                    bool checked) -> OVControlWnd* {
    auto* radio = new FakeControl(parent, "radio", caption, id);
    radio->number = checked;
    return radio;
  };
  makers.spinButton = [](const OVWndRef& parent, int kind, int id) -> OVControlWnd* {
    auto* spin = new FakeControl(parent, "spin", OVString(), id);
    spin->number = kind;
    return spin;
  };
  makers.comboBox = [](const OVWndRef& parent, int style, int id) -> OVControlWnd* {
    auto* combo = new FakeControl(parent, "combo", OVString(), id);
    combo->number = style;
    return combo;
  };
  makers.attachDropDown = [](OVControlWnd* combo) { ++Fake(combo)->dropDowns; };
  makers.edit = [](const OVWndRef& parent, const OVString& text, int id) -> OVControlWnd* {
    return new FakeControl(parent, "edit", text, id);
  };
  makers.filenameField = [](const OVWndRef& parent, const OVString& path, int mode,
                            const OVString& caption) -> OVControlWnd* {
    // The caption goes into text, as for the other captioned kinds, and the path into second. The
    // signature has no id, hence the 0.
    auto* field = new FakeControl(parent, "filename", caption, 0);
    field->second = path;
    field->number = mode;
    return field;
  };
  makers.groupBox = [](OVWnd* owner, const OVString& caption) -> OVControlWnd* {
    // This maker gets a plain owner pointer where the others get a parent reference. The owner may
    // be null, and the box is then created with an empty parent reference; it is recorded so that
    // the tests can tell the two cases apart.
    auto* box = new FakeControl(OVWndRef(owner), "group", caption, 0);
    box->owner = owner;
    return box;
  };
  makers.staticText = [](const OVWndRef& parent, const OVString& text, int id) -> OVControlWnd* {
    return new FakeControl(parent, "static", text, id);
  };
  makers.modifyStatic = [](OVControlWnd* label, DWORD textRemove, DWORD textAdd, DWORD labelRemove, DWORD labelAdd) {
    // Bits are removed before others are added, so a bit named in both masks ends up set. With
    // flags 0x5, remove 0x1 and add 0x2, the result is 0x6.
    Fake(label)->textFlags = (Fake(label)->textFlags & ~textRemove) | textAdd;
    Fake(label)->labelOptions = (Fake(label)->labelOptions & ~labelRemove) | labelAdd;
  };
  makers.setStaticFormat = [](OVControlWnd* label, int format) { Fake(label)->format = format; };
  makers.setStaticLinkTarget = [](OVControlWnd* label, const OVString& target) { Fake(label)->second = target; };
  makers.image = [](const OVWndRef& parent, int id, OVPicture*, bool, COLORREF background) -> OVControlWnd* {
    auto* image = new FakeControl(parent, "image", OVString(), id);
    image->number = static_cast<int>(background);
    return image;
  };
  makers.loadImageFile = [](OVControlWnd* image, const OVString& path) { Fake(image)->second = path; };
  // The name overwrites text, which the image maker left empty, while a file path or a skin
  // section goes into second. The tests can thus tell which way the picture was set.
  makers.setImageName = [](OVControlWnd* image, const OVString& name) { Fake(image)->text = name; };
  makers.setSkinImage = [](OVControlWnd* image, const OVString& section, const OVString& element) {
    Fake(image)->second = section;
    Fake(image)->third = element;
  };
  makers.list = [](const OVWndRef& parent, int id) -> OVControlWnd* {
    return new FakeControl(parent, "list", OVString(), id);
  };
  makers.listEditor = [](const OVWndRef& parent) -> OVControlWnd* {
    return new FakeControl(parent, "editor", OVString(), 0);
  };
  makers.createListEditor = [](OVControlWnd* editor, const OVWndRef& parent, int id) {
    // The editor is already the composite's child when it is created.
    OVCompositeWnd* composite = parent.Get()->AsComposite();
    // The parent must be a composite, since the result of AsComposite is used at once. Recording
    // -2 in place of the id makes a wrong order of adding and creating fail the id comparison.
    Fake(editor)->createdWithId = composite->ContainsChild(OVWndRef(editor)) ? id : -2;
    editor->SetDlgCtrlID(id);
  };
  makers.optionList = [](const OVWndRef& parent) -> OVControlWnd* {
    return new FakeControl(parent, "options", OVString(), 0);
  };
  makers.progressBar = [](const OVWndRef& parent, int id, int position, int minimum, int maximum) -> OVControlWnd* {
    auto* bar = new FakeControl(parent, "progress", OVString(), id);
    // Position 3, minimum 1 and maximum 50 give 30000 + 100 + 50 = 30150. The fields stay apart as
    // long as minimum and maximum are below 100.
    bar->number = position * 10000 + minimum * 100 + maximum;
    return bar;
  };
  makers.slider = [](const OVWndRef& parent, int minimum, int maximum, int value, bool vertical) -> OVControlWnd* {
    auto* slider = new FakeControl(parent, "slider", OVString(), 0);
    // Minimum 1, maximum 9, value 5 and vertical give 1000 + 90 + 5 + 100000 = 101095. The value
    // must be a single digit and the maximum below 100 for the fields not to overlap.
    slider->number = minimum * 1000 + maximum * 10 + value + (vertical ? 100000 : 0);
    return slider;
  };
  makers.tabBar = [](const OVWndRef& parent, int style, int size, int weight) -> OVControlWnd* {
    auto* bar = new FakeControl(parent, "tabs", OVString(), 0);
    // Style 1, size 90 and weight 120 give 1000000 + 90000 + 120 = 1090120; size and weight must
    // each stay below 1000.
    bar->number = style * 1000000 + size * 1000 + weight;
    return bar;
  };
  return makers;
}

class FactoryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The makers are one table for the whole program, so they are installed before the form can be
    // asked for a control.
    ovui::SetControlMakers(RecordingMakers());
    form.Create(nullptr);
  }
  void TearDown() override {
    // The form itself is destroyed only after TearDown, as a fixture member, so its timers are
    // stopped here while the test is still in charge.
    form.KillAllTimers();
    // An empty table is put back so that the next test does not inherit the recording makers.
    ovui::SetControlMakers(ovui::OVControlMakers());
  }
  // Declared before the form, so it is constructed first and destroyed last and covers the form's
  // whole life.
  ovuitest::ScopedFakeMeasurer fake;
  TestWnd form;
};

using OVCompositeWndFactory = FactoryFixture;

// The order of the rows matters, because ids are allotted in sequence from 20000. Kinds without an
// id use none up: the file-name field stands between 20002 and 20003. The list editor takes the
// caller's 77 and leaves the sequence alone, so the image after it gets 20008.
TEST_F(OVCompositeWndFactory, IdsAndArgumentsReachTheControls) {
  OVRadioGroup* group = nullptr;
  struct Case {
    const char* name;
    // Each control is made only when the loop calls this, not while the table is built, so ids and
    // child counts grow row by row.
    std::function<OVWndRef()> make;
    const char* kind;
    const wchar_t* text;
    int id;
    int number;
  } cases[] = {
      {"button", [&] { return OVWndRef(form.CreateButton(OVString(L"OK"))); }, "button", L"OK", 20000, 0},
      {"checkbox", [&] { return OVWndRef(form.CreateCheckbox(OVString(L"Remember me"), true)); }, "checkbox",
       L"Remember me", 20001, 1},
      {"radio", [&] { return OVWndRef(form.CreateRadio(group, OVString(L"Left"), false)); }, "radio", L"Left",
       20002, 0},
      {"filename field", [&] { return OVWndRef(form.CreateFilenameField(OVString(L"C:\\x"), 3, OVString(L"Folder"))); },
       "filename", L"Folder", 0, 3},
      {"spin button", [&] { return OVWndRef(form.CreateSpinButton(2)); }, "spin", L"", 20003, 2},
      {"group box", [&] { return OVWndRef(form.CreateGroupBox(OVString(L"Options"))); }, "group", L"Options", 0, 0},
      {"combo box", [&] { return OVWndRef(form.CreateComboBox(4)); }, "combo", L"", 20004, 4},
      {"edit", [&] { return OVWndRef(form.CreateEdit(OVString(L"Name"))); }, "edit", L"Name", 20005, 0},
      {"slider", [&] { return OVWndRef(form.CreateSlider(1, 9, 5, true)); }, "slider", L"", 0, 101095},
      {"tab bar", [&] { return OVWndRef(form.CreateTabBar(1, 90, 120)); }, "tabs", L"", 0, 1090120},
      {"option list", [&] { return OVWndRef(form.CreateOptionList()); }, "options", L"", 0, 0},
      {"list", [&] { return OVWndRef(form.CreateList()); }, "list", L"", 20006, 0},
      {"progress", [&] { return OVWndRef(form.CreateProgressBar(3, 1, 50)); }, "progress", L"", 20007, 30150},
      {"list editor", [&] { return OVWndRef(form.CreateListEditor(77)); }, "editor", L"", 77, 0},
      {"image", [&] { return OVWndRef(form.CreateImage(nullptr, false, RGB(1, 2, 3))); }, "image", L"", 20008,
       static_cast<int>(RGB(1, 2, 3))},
  };
  int children = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVWndRef made = c.make();
    // An assertion that stops the test, because the fake is dereferenced right below.
    ASSERT_TRUE(made.IsSet());
    FakeControl* control = Fake(made);
    EXPECT_EQ(control->kind, c.kind);
    EXPECT_EQ(ovtest::Wide(control->text), c.text);
    EXPECT_EQ(control->GetDlgCtrlID(), c.id);
    EXPECT_EQ(control->number, c.number);
    ++children;
    // The new child must be the last one. The count is asserted first because the record at
    // children - 1 is read next.
    ASSERT_EQ(form.GetChildCount(), children);
    // Every kind in the table must be registered as owned by the form, whether or not it got an
    // id.
    EXPECT_TRUE(form.GetChildRecord(children - 1)->owned);
    EXPECT_TRUE(IsSameWindow(form.GetChildRef(children - 1), made));
  }
  // Not a controls window: the group box gets no owner.
  EXPECT_EQ(Fake(form.GetChildRef(5))->owner, nullptr);
  // The list editor was a child before its creation.
  EXPECT_EQ(Fake(form.GetChildRef(13))->createdWithId, 77);
}

// Allotting must look at the child windows that exist under the host's window, not only at the
// host's own list of children. The test stands outside the fixture, so it installs and resets the
// makers itself.
TEST(OVCompositeWndFactoryIds, AllottedIdsSkipChildWindows) {
  ovui::SetControlMakers(RecordingMakers());
  PlainWindow top;
  // This child holds id 20000 but was never added to the host, whose own child list is empty at
  // that point.
  PlainWindow taken(WS_CHILD, top.Get(), nullptr, L"", 20000);
  class Host : public OVBasicWnd {
   public:
    // The host takes over the handle of an existing window and is marked as created, instead of
    // creating a window of its own. That way it starts with a child window it did not make.
    explicit Host(HWND hwnd) : OVBasicWnd(nullptr) {
      AttachHwnd(hwnd);
      SetState(kOVWndCreated);
    }
  } host(top.Get());
  // 20000 is in use, so the first label moves on to 20001; the second must then continue from
  // there and not start over.
  EXPECT_EQ(Fake(host.CreateLabel(OVString(L"a")))->GetDlgCtrlID(), 20001);
  EXPECT_EQ(Fake(host.CreateLabel(OVString(L"b")))->GetDlgCtrlID(), 20002);
  host.KillAllTimers();
  ovui::SetControlMakers(ovui::OVControlMakers());
}

// Each way of making a static text goes through the same maker, so the kinds differ only in what
// is applied afterwards: text flags, label options, format, link target and font.
TEST_F(OVCompositeWndFactory, StaticTextsGetTheirFlagsFontsAndFormats) {
  struct Case {
    const char* name;
    std::function<OVWndRef()> make;
    DWORD textFlags;
    DWORD labelOptions;
    int format;
    const wchar_t* target;
    // True where the factory must give the label a font of its own; for the other rows GetFont has
    // to leave the reference empty.
    bool ownFont;
  } cases[] = {
      {"label", [&] { return OVWndRef(form.CreateLabel(OVString(L"Name:"))); }, 0, 0, 0, L"", false},
      {"flagged", [&] { return OVWndRef(form.CreateFlaggedLabel(OVString(L"Name:"))); }, 0x1, 0, 0, L"", false},
      {"text label", [&] { return OVWndRef(form.CreateTextLabel(OVString(L"Name:"))); }, 0, 0x1, 0, L"", false},
      {"empty static", [&] { return OVWndRef(form.CreateEmptyStatic()); }, 0, 0x2, 0, L"", false},
      {"caption", [&] { return OVWndRef(form.CreateCaptionLabel(OVString(L"Name:"), false)); }, 0, 0, 0, L"", true},
      {"caption rule", [&] { return OVWndRef(form.CreateCaptionLabel(OVString(L"Name:"), true)); }, 0, 0x2, 0, L"",
       true},
      {"small", [&] { return OVWndRef(form.CreateSmallLabel(OVString(L"Name:"))); }, 0, 0, 0, L"", true},
      {"url link", [&] { return OVWndRef(form.CreateStaticText(OVString(L"Help"), OVString(L"https://x/"))); }, 0, 0,
       2, L"https://x/", false},
      {"command link", [&] { return OVWndRef(form.CreateCommandLink(OVString(L"More"))); }, 0, 0, 1, L"", false},
      {"wide command link", [&] { return OVWndRef(form.CreateWideCommandLink(OVString(L"More"))); }, 0x4, 0x120, 1,
       L"", false},
  };
  // Every row uses up exactly one id, so the expected id simply rises with the loop. A row that
  // made a second static on the way would shift all later ones.
  int id = OVCompositeWnd::kFirstControlId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVWndRef made = c.make();
    ASSERT_TRUE(made.IsSet());
    FakeControl* label = Fake(made);
    EXPECT_EQ(label->kind, "static");
    EXPECT_EQ(label->GetDlgCtrlID(), id++);
    EXPECT_EQ(label->textFlags, c.textFlags);
    EXPECT_EQ(label->labelOptions, c.labelOptions);
    EXPECT_EQ(label->format, c.format);
    EXPECT_EQ(ovtest::Wide(label->second), c.target);
    // Declared inside the loop so that each row starts with an empty reference and cannot pass on
    // the font of the row before.
    OVOwnedRef<OVFont> font;
    label->GetFont(font);
    EXPECT_EQ(font.Get() != nullptr, c.ownFont);
  }
  // Three rows expect a font: the caption, the caption with a rule and the small label. A count of
  // 3 also shows that no other row made a font and dropped it.
  EXPECT_EQ(fake.measurer.fontsMade, 3);
}

TEST_F(OVCompositeWndFactory, ButtonsImagesAndDropDowns) {
  // The caption comes last in this call, after the two section names, while the maker receives it
  // first; the checks below pin down which text lands where.
  OVWndRefT<OVButton> button = form.CreateImageButton(OVString(L"Frame"), OVString(L"Face"), OVString(L"Go"));
  FakeControl* made = Fake(button);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ovtest::Wide(made->text), L"Go");
  EXPECT_EQ(ovtest::Wide(made->second), L"Frame");
  EXPECT_EQ(ovtest::Wide(made->third), L"Face");
  // The button maker turned the tab stop on, so false here means that the factory switched it off
  // again for image buttons. The plain button on the next line keeps it.
  EXPECT_FALSE(made->GetTabStop());
  EXPECT_TRUE(Fake(form.CreateButton(OVString(L"Plain")))->GetTabStop());

  OVWndRefT<OVComboBox> combo = form.CreateDropDownComboBox();
  // The drop-down variant goes through the ordinary combo box maker with style 1, followed by
  // exactly one attached list.
  EXPECT_EQ(Fake(combo)->number, 1);
  EXPECT_EQ(Fake(combo)->dropDowns, 1);

  FakeControl* file = Fake(form.CreateImageFromFile(OVString(L"C:\\art.png")));
  EXPECT_EQ(ovtest::Wide(file->second), L"C:\\art.png");
  FakeControl* named = Fake(form.CreateImageByName(OVString(L"Logo")));
  EXPECT_EQ(ovtest::Wide(named->text), L"Logo");
  FakeControl* skin = Fake(form.CreateSkinImage(OVString(L"Frame"), OVString(L"Icon")));
  EXPECT_EQ(ovtest::Wide(skin->third), L"Icon");
  // For an image the number is the background colour, which these calls do not take as an
  // argument; comparing two of them avoids tying the test to a particular colour.
  EXPECT_EQ(file->number, named->number);  // the same skin colour behind each
}

// The styles 0x100 and 0x10100 differ only in 0x10000, and with that bit the text flag 0x4 is no
// longer added. The font follows the style too: 0x3 alone leaves the caption without one of its
// own.
TEST_F(OVCompositeWndFactory, CaptionsAreLinkedToTheirControls) {
  struct Case {
    const char* name;
    int style;
    bool ownFont;
    DWORD textFlags;
    DWORD labelOptions;
  } cases[] = {
      {"bold caption", 0x100, true, 0x4, 0},
      {"bold caption without text flag", 0x10100, true, 0, 0},
      {"bold rule caption", 0x202, true, 0x4, 0x2},
      {"small label", 0x300, true, 0x4, 0},
      {"plain label", 0x3, false, 0x4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new edit for each row, so that dependent 0 is this row's caption and not one left from an
    // earlier row.
    OVWndRef control(form.CreateEdit(OVString(L"value")));
    // Counted after the edit is made, so this is also the index the caption will get as the next
    // child.
    int count = form.GetChildCount();
    EXPECT_TRUE(form.CreateLabelForControl(control, OVString(L"Name:"), c.style));
    ASSERT_EQ(form.GetChildCount(), count + 1);
    OVWndRef label = form.GetDependent(control, 0);
    ASSERT_TRUE(label.IsSet());
    // The linked window and the newly added child must be the same one, which rules out a caption
    // that is added but left unlinked.
    EXPECT_TRUE(IsSameWindow(label, form.GetChildRef(count)));
    FakeControl* caption = Fake(label);
    EXPECT_EQ(ovtest::Wide(caption->text), L"Name:");
    EXPECT_EQ(caption->textFlags, c.textFlags);
    EXPECT_EQ(caption->labelOptions, c.labelOptions);
    OVOwnedRef<OVFont> font;
    caption->GetFont(font);
    EXPECT_EQ(font.Get() != nullptr, c.ownFont);
  }
}

TEST_F(OVCompositeWndFactory, LabeledRowsCaptionTheirControlsAndHandThemBack) {
  // Each caption is the control's dependent, placed as the row's style says; the control
  // comes back. The check box's empty caption keeps it in the column of the fields, at
  // their left edge (as the sign-in dialog's "Save password" box).
  OVWndRefT<OVEditCtrl> edit = form.CreateEdit(OVString(L"value"));
  // The row hands back the very control it was given, so a caller can create, caption and keep it
  // in one expression.
  EXPECT_TRUE(IsSameWindow(form.AddLabeledEdit(edit, OVString(L"Name:"), kOVDependentAbove), edit));
  OVWndRefT<OVFilenameWnd> path = form.CreateFilenameField(OVString(L"C:\\Music\\"), 3, OVString());
  EXPECT_TRUE(IsSameWindow(form.AddLabeledEdit(path, OVString(L"Folder:"), kOVDependentLeftInColumn), path));
  OVWndRefT<OVCheckbox> box = form.CreateCheckbox(OVString(L"Save"), true);
  // This box and the file-name field form one column, as neither caption starts a new one. Its
  // width is the larger of 49 and 0, so the box is indented by 49 px although its own caption
  // takes none.
  EXPECT_TRUE(IsSameWindow(form.AddLabeledCheckbox(box, OVString(), kOVDependentLeftInColumn), box));

  // The combo box is made by the row: editable or a drop-down list with its own list.
  const struct {
    const char* name;
    int comboStyle;
    int dropDowns;
  } combos[] = {{"editable", 0, 0}, {"drop-down list", 1, 1}};
  // Kept beyond the loop because the combo boxes are placed further down, once every row exists.
  OVWndRef madeCombos[2];
  int index = 0;
  for (const auto& c : combos) {
    SCOPED_TRACE(c.name);
    const int count = form.GetChildCount();
    OVWndRefT<OVComboBox> combo = form.AddLabeledComboBox(OVString(L"Add:"), kOVDependentLeft, c.comboStyle);
    ASSERT_TRUE(combo.IsSet());
    // The caption counts as a child of the form like any other control, hence two more and not
    // one.
    EXPECT_EQ(form.GetChildCount(), count + 2);  // the combo box and its caption
    EXPECT_EQ(Fake(combo)->kind, "combo");
    EXPECT_EQ(Fake(combo)->number, c.comboStyle);
    EXPECT_EQ(Fake(combo)->dropDowns, c.dropDowns);
    madeCombos[index++] = combo;
  }

  // Each row placed alone at the top of a 400 x 300 form with gaps of 8: a caption above
  // takes its line and 3 px; the left-hand captions of the column ("Folder:" 49 px, the
  // empty one 0) share its width, the fields start 8 px after it; a kind-3 caption is
  // its own width. Left captions are centred beside their 23 px boxes.
  form.ResolveChildDependencies();
  // With a caption above, the control starts at 15 + 3 = 18 and ends at 18 + 23 = 41. Beside a
  // field, a caption starts at (23 - 15) / 2 = 4. The column's fields start at 49 + 8 = 57. "Add:"
  // is outside the column and 28 px wide, so its combo box starts at 28 + 8 = 36.
  const struct {
    const char* name;
    OVWndRef control;
    const wchar_t* caption;
    RECT captionRect;
    RECT controlRect;
  } rows[] = {
      {"edit, caption above", OVWndRef(edit), L"Name:", {0, 0, 400, 15}, {0, 18, 400, 41}},
      {"file-name field, caption in the column", OVWndRef(path), L"Folder:", {0, 4, 49, 19}, {57, 0, 400, 23}},
      {"check box with an empty caption, in the column", OVWndRef(box), L"", {0, 4, 0, 19}, {57, 0, 400, 23}},
      {"editable combo box, caption on the left", madeCombos[0], L"Add:", {0, 4, 28, 19}, {36, 0, 400, 23}},
      {"drop-down list, caption on the left", madeCombos[1], L"Add:", {0, 4, 28, 19}, {36, 0, 400, 23}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OVWndRef label = form.GetDependent(row.control, 0);
    ASSERT_TRUE(label.IsSet());
    EXPECT_EQ(Fake(label)->kind, "static");
    EXPECT_EQ(ovtest::Wide(Fake(label)->text), row.caption);
    // One caption per control: a second dependent would also take space and move the rectangles.
    EXPECT_FALSE(form.GetDependent(row.control, 1).IsSet());
    // A fresh layout for each row, since placing a control uses up space and the rows would
    // otherwise stack below one another.
    OVRect layout(RECT{0, 0, 400, 300});
    layout.SetGap(8);
    // Only the control is passed in; its caption gets its place through the dependency between
    // them.
    form.PlaceChildTop(row.control, &layout, -1, 0);
    // Rectangles are compared as text, so a failure shows both sets of coordinates.
    EXPECT_EQ(ovuitest::Text(label.Get()->GetRectInParent()), ovuitest::Text(row.captionRect));
    EXPECT_EQ(ovuitest::Text(row.control.Get()->GetRectInParent()), ovuitest::Text(row.controlRect));
  }

  // A control that was not made gets no caption.
  const int count = form.GetChildCount();
  // An unset control comes back unset, and the caption must not be made either, or a stray "Lost:"
  // would stay on the form.
  EXPECT_FALSE(form.AddLabeledEdit(OVWndRefT<OVEditCtrl>(), OVString(L"Lost:"), 0).IsSet());
  EXPECT_EQ(form.GetChildCount(), count);
}

TEST(OVCompositeWndFactoryMakers, KindsWithoutAMakerMakeNothing) {
  // Set explicitly, so that the result does not depend on which test ran before.
  ovui::SetControlMakers(ovui::OVControlMakers());
  TestWnd form;
  form.Create(nullptr);
  EXPECT_FALSE(form.CreateButton(OVString(L"OK")).IsSet());
  // This kind changes its label after making it, so those later steps must also cope with a label
  // that does not exist. The same holds for the list editor, which is created in a second step.
  EXPECT_FALSE(form.CreateCaptionLabel(OVString(L"x"), true).IsSet());
  EXPECT_FALSE(form.CreateListEditor(5).IsSet());
  // A failed call must not leave an empty record in the child list.
  EXPECT_EQ(form.GetChildCount(), 0);
  // No caption, nothing linked.
  TestWnd control;
  // The form is only the window parent here. The control is not in the form's child list, which is
  // why the count is still 0 at the end.
  control.Create(&form);
  // The control is valid, so the false result comes from the caption that could not be made.
  EXPECT_FALSE(form.CreateLabelForControl(OVWndRef(&control), OVString(L"x"), 0));
  EXPECT_FALSE(form.GetDependent(OVWndRef(&control), 0).IsSet());
  EXPECT_EQ(form.GetChildCount(), 0);
  form.KillAllTimers();
}

}  // namespace
