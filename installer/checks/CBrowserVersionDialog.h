#pragma once
// CBrowserVersionDialog: the window the system checks show when the machine's browser
// control is missing or older than the product needs: a picture (the installer's bitmap
// resource 253, when the program has one), the two lines that say why setup cannot go on,
// and the buttons "Download" (1: the caller opens the browser vendor's download page) and
// "Quit Setup" (2). Closing the window counts as "Quit Setup". The constructor detects
// the browser (CBrowserVersion); a test hands in the browser it describes.
//
// Threading: the UI thread; run modally without an owner before the wizard opens.

#include "installer/checks/CSystemChecks.h"
#include "ui/framework/dialogs/OVFormDialog.h"

class OVImageCtrl;
class OVPicture;
class OVStatic;

class CBrowserVersionDialog : public OVFormDialog {
 public:
  // The installer's bitmap resource of the warning picture.
  static constexpr int kPictureResource = 253;
  // The width of the form, unless the picture is wider.
  static constexpr int kFormWidth = 400;

  // The picture of the bitmap resource of module (null: the program's own); null when
  // the module has none.
  static OVPicture* LoadPicture(HMODULE module);

  // Detects the browser and loads the picture.
  CBrowserVersionDialog();
  // The browser as given; the picture still comes from the program's resources.
  explicit CBrowserVersionDialog(const CBrowserVersion& browser);
  ~CBrowserVersionDialog() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // Whether the browser is recent enough (CBrowserVersion::IsVersionSufficient).
  bool IsVersionSufficient() const { return browser_.IsVersionSufficient(); }
  const CBrowserVersion& GetBrowser() const { return browser_; }

  // Runs the dialog modally without an owner: ovsetup::kBrowserDownload or
  // ovsetup::kBrowserQuitSetup (also when the window could not be made).
  int Run();

  // "Internet Explorer Warning", translated.
  OVString GetCaption() override;
  // The form dialog's content: CreateContent.
  void BuildForm(OVFormScope& form) override;
  // The picture (when there is one), the two texts and the buttons' captions, placed
  // into form from its top.
  void CreateContent(OVFormScope& form);
  // The picture's width when it is wider than the standard form.
  int GetFormWidth() override;

  const OVWndRefT<OVImageCtrl>& GetPictureControl() const { return pictureControl_; }
  const OVWndRefT<OVStatic>& GetWarningLabel() const { return warningLabel_; }
  const OVWndRefT<OVStatic>& GetDownloadLabel() const { return downloadLabel_; }

 private:
  CBrowserVersion browser_;
  OVPicture* picture_ = nullptr;  // owned until the picture control takes it
  OVWndRefT<OVImageCtrl> pictureControl_;
  OVWndRefT<OVStatic> warningLabel_;
  OVWndRefT<OVStatic> downloadLabel_;
};
