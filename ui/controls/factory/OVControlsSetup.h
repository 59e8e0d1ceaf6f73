#pragma once
// Connects the controls of this layer to the framework: the control makers behind the
// composite's factory (OVCompositeWnd::CreateButton, CreateCheckbox, CreateRadio,
// CreateSpinButton, CreateEdit, CreateStatic and the labels and links, CreateImage*,
// CreateProgressBar, CreateSlider, CreateGroupBox, CreateList with a rich report list,
// CreateListEditor), the edit field's password hook, the
// static-text hooks the layout measures labels with and the lists' in-place editor
// (OVUniversalEdit, ovui::ConnectEditorHost), after the list layer's (ovlists::ConnectLists: CreateList and the check-list operations). A
// program calls ConnectControls once at start-up, before its first window; a test that
// wants the real controls from the factory does the same. Kinds not connected here keep
// the makers they have.
//
// Threading: the UI thread, before windows are made.

namespace ovui {

void ConnectControls();

}  // namespace ovui
