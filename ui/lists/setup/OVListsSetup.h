#pragma once
// Connects the list layer to the framework below it: the composite factory's list maker
// (OVCompositeWnd::CreateList) and the check-list operations the framework's own windows
// use on such a list (ui/framework/composite/OVCheckListHooks.h). The controls layer
// calls ConnectLists from its own ConnectControls, once at start-up, before the first
// window; a test of this layer alone may call it itself.
//
// Threading: the UI thread, at start-up.

namespace ovlists {

void ConnectLists();

}  // namespace ovlists
