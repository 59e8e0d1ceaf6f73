// The composite window's child list: records, control ids, removal and teardown, the
// dependents map, focus and capture children and the host timers.

#include "ui/framework/composite/OVCompositeWnd.h"

#include <cstring>

#include "ui/framework/popups/OVControlsWnd.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windowless/OVControlWnd.h"

// ---- OVDependentsMap ----

OVDependentsMap::Entry* OVDependentsMap::Find(const OVWndRef& master) const {
  if (master.GetKind() == OVWndRef::kTracked && master.IsSet()) {
    // A tracked master equals only an entry tracking the same live object, and every
    // such entry is indexed under that object.
    Entry* entry = nullptr;
    if (byWindow_.Lookup(master.Get(), entry) && master == entry->master) return entry;
    return nullptr;
  }
  // Untracked or unset masters have no index entry, so they are found by comparing with each entry
  // in turn.
  for (int i = 0; i < entries_.GetCount(); ++i) {
    if (master == entries_[i]->master) return entries_[i];
  }
  return nullptr;
}

OVDependentsMap::Entry* OVDependentsMap::FindOrAdd(const OVWndRef& master) {
  if (Entry* entry = Find(master)) return entry;
  Entry* entry = new Entry();
  entry->master = master;
  entries_.Add(entry);
  if (entry->master.GetKind() == OVWndRef::kTracked && entry->master.IsSet()) {
    // The key is kept in the entry so that Remove can drop the index slot under the same address
    // without asking the master reference again.
    entry->indexedBy = entry->master.Get();
    byWindow_.SetValue(entry->indexedBy, entry);
  }
  return entry;
}

bool OVDependentsMap::Remove(const OVWndRef& master) {
  Entry* entry = Find(master);
  if (entry == nullptr) return false;
  Entry* indexed = nullptr;
  // The slot is cleared only while it still points at this entry; another entry indexed under the
  // same address keeps its slot.
  if (entry->indexedBy != nullptr && byWindow_.Lookup(entry->indexedBy, indexed) && indexed == entry) {
    byWindow_.Remove(entry->indexedBy);
  }
  for (int i = 0; i < entries_.GetCount(); ++i) {
    if (entries_[i] == entry) {
      entries_.RemoveAt(i);
      break;
    }
  }
  return true;
}

void OVDependentsMap::RemoveAll() {
  byWindow_.RemoveAll();
  entries_.RemoveAll(true);
}

// ---- OVCompositeWnd ----

const char* OVCompositeWnd::GetClassName() const { return "OVCompositeWnd"; }

// Compares the text, not the pointer, and passes other names up the base classes. The As... casts
// below rely on this kind of answer.
bool OVCompositeWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVCompositeWnd") == 0) ||
         OVLayoutWnd::IsKindOf(className);
}

OVCompositeWnd::~OVCompositeWnd() {
  hostTimers_.RemoveAll(true);
  dependents_.RemoveAll();
  children_.RemoveAll(true);
}

void OVCompositeWnd::Initialize() { ovui::EnsureSkinService(); }

// Does more than its name says: all children are removed first, then the host timers still listed
// are stopped and forgotten.
void OVCompositeWnd::KillAllTimers() {
  RemoveAllChildren();
  for (int i = 0; i < hostTimers_.GetCount(); ++i) KillTimer(hostTimers_[i].hostId);
  hostTimers_.RemoveAll(true);
}

// True for this composite itself, for a window whose parent it is, and for anything a nested child
// composite contains. An empty reference is never contained.
bool OVCompositeWnd::ContainsWindow(const OVWndRef& window) {
  OVWnd* target = window.Get();
  if (target == nullptr) return false;
  if (target == this) return true;
  if (target->GetParent().Get() == this) return true;
  for (int i = 0; i < children_.GetCount(); ++i) {
    OVWnd* child = children_[i]->child.Get();
    OVCompositeWnd* composite = child != nullptr ? child->AsComposite() : nullptr;
    if (composite != nullptr && composite->ContainsWindow(window)) return true;
  }
  return false;
}

bool OVCompositeWnd::AddChild(const OVWndRef& child, bool owned) {
  if (!child.IsSet()) return false;
  OVChildRecord* record = new OVChildRecord();
  record->child = child;
  // The tab index is the count before adding, so the first child gets 0 and the third gets 2.
  // Later removals here do not renumber the rest.
  record->tabIndex = children_.GetCount();
  record->owned = owned;
  children_.Add(record);
  return true;
}

OVWnd* OVCompositeWnd::AddChildPtr(OVWnd* window, bool owned) {
  if (window != nullptr) AddChild(OVWndRef(window), owned);
  return window;
}

int OVCompositeWnd::IndexOfChild(const OVWndRef& child) const {
  for (int i = 0; i < children_.GetCount(); ++i) {
    if (child == children_[i]->child) return i;
  }
  return -1;
}

// Compares pointers without reading through them, so RemoveChildAt can ask about a record that a
// handler may already have deleted.
int OVCompositeWnd::IndexOfRecord(const OVChildRecord* record) const {
  for (int i = 0; i < children_.GetCount(); ++i) {
    if (children_[i] == record) return i;
  }
  return -1;
}

// An unknown child gives index -1, which RemoveChildAt rejects with false.
bool OVCompositeWnd::RemoveChild(const OVWndRef* child) {
  return child != nullptr && RemoveChildAt(IndexOfChild(*child));
}

bool OVCompositeWnd::RemoveChildRef(OVWndRef child) { return RemoveChildAt(IndexOfChild(child)); }

// Order matters here. A wrapper's object is destroyed while its record still exists and gets no
// DeleteInstance. Any other object is taken out first, its record deleted, and then the object is
// destroyed and deleted. With deleteRecord false the caller must free the record itself.
void OVCompositeWnd::DestroyOwnedChild(OVChildRecord* record, bool deleteRecord) {
  OVWnd* object = record->child.Get();
  bool wrapper = record->child.GetKind() == OVWndRef::kOwnedWrapper;
  if (wrapper && object != nullptr) object->Destroy();
  if (deleteRecord) delete record;
  if (!wrapper && object != nullptr) {
    object->Destroy();
    object->DeleteInstance(1);
  }
}

// Takes a child out in stages: dependents, timers, focus, capture, then the record. Whatever could
// still call or point to the child is undone before the child itself is destroyed.
bool OVCompositeWnd::RemoveChildAt(int index) {
  if (index < 0 || index >= children_.GetCount()) return false;
  OVChildRecord* record = children_[index];

  // Dependents go first, and theirs with them.
  if (OVDependentsMap::Entry* entry = dependents_.Find(record->child)) {
    for (int i = 0; i < entry->records.GetCount(); ++i) {
      OVWndRef dependent = entry->records[i]->dependent;
      // The position is looked up afresh for each dependent because every removal shifts the list.
      // A dependent that is no child here gives -1 and is skipped.
      RemoveChildAt(IndexOfChild(dependent));
    }
  }
  dependents_.Remove(record->child);

  OVWnd* object = record->child.Get();
  // Runs backwards so that RemoveAt does not make the loop skip the next timer.
  for (int i = hostTimers_.GetCount() - 1; i >= 0; --i) {
    if (object != nullptr && hostTimers_[i].child == object) {
      KillTimer(hostTimers_[i].hostId);
      hostTimers_.RemoveAt(i);
    }
  }
  // Goes through SetFocusChild rather than clearing the field, so the control can be told that it
  // lost the focus.
  if (object != nullptr && focusChild_ == object) SetFocusChild(nullptr);
  if (object != nullptr && captureChild_ == object) {
    captureChild_ = nullptr;
    ReleaseCapture();
  }

  // Handlers run above may have changed the list.
  index = IndexOfRecord(record);
  // A handler has already removed this record; the child is gone, so that counts as success and
  // the record must not be touched.
  if (index < 0) return true;
  // SetFocusChild leaves the field alone when this composite is no window (any more).
  if (object != nullptr && focusChild_ == object) focusChild_ = nullptr;
  // Ownership is switched off for this one RemoveAt so that the list does not free the record,
  // which is still needed below.
  children_.SetOwnsElements(false);
  children_.RemoveAt(index);
  children_.SetOwnsElements(true);
  if (record->owned) {
    DestroyOwnedChild(record, true);
  } else {
    delete record;
  }
  return true;
}

// Unlike RemoveChildAt, this clears the focus and capture fields directly, without SetFocusChild
// or ReleaseCapture. Records stay in the list until every owned child is destroyed, which is why
// DestroyOwnedChild is told not to delete them.
void OVCompositeWnd::RemoveAllChildren() {
  if (children_.GetCount() == 0) return;
  focusChild_ = nullptr;
  captureChild_ = nullptr;
  for (int i = 0; i < children_.GetCount(); ++i) {
    if (children_[i]->owned) DestroyOwnedChild(children_[i], false);
  }
  children_.RemoveAll(true);
  dependents_.RemoveAll();
}

// Walks down the whole subtree, since nested composites hold children of their own that need the
// same refresh.
void OVCompositeWnd::RefreshParentsBelow(OVWnd* window) {
  window->RefreshParent();
  OVCompositeWnd* composite = window->AsComposite();
  if (composite == nullptr) return;
  for (int i = 0; i < composite->children_.GetCount(); ++i) {
    if (OVWnd* child = composite->children_[i]->child.Get()) RefreshParentsBelow(child);
  }
}

bool OVCompositeWnd::MoveChild(OVWndRef child, OVCompositeWnd* newParent) {
  int index = IndexOfChild(child);
  if (index < 0 || newParent == nullptr) return false;
  OVChildRecord* record = children_[index];
  bool owned = record->owned;
  // Ownership is dropped for the removal so that RemoveChildAt frees the record but leaves the
  // window alive. The reference is copied out first because the record is gone afterwards; the new
  // parent then receives the original owned flag.
  record->owned = false;
  OVWndRef moved = record->child;
  RemoveChildAt(index);
  if (OVWnd* object = moved.Get()) {
    object->SetParent(OVWndRef(newParent));
    RefreshParentsBelow(object);
  }
  newParent->AddChild(moved, owned);
  return true;
}

OVWndRef OVCompositeWnd::GetChildRef(int index) const {
  if (index < 0 || index >= children_.GetCount()) return OVWndRef();
  return children_[index]->child;
}

const OVChildRecord* OVCompositeWnd::GetChildRecord(int index) const {
  return index >= 0 && index < children_.GetCount() ? children_[index] : nullptr;
}

// Skips ids already in use: starting at 100 with 100 and 101 taken, it returns 102 and the next
// search starts at 103. The counter advances even if the caller never uses the id.
int OVCompositeWnd::AllocateControlId() {
  int id = nextControlId_;
  while (GetDlgItem(id).IsSet()) ++id;
  nextControlId_ = id + 1;
  return id;
}

int OVCompositeWnd::ReserveControlIds(int count) {
  const int first = AllocateControlId();
  // With first 102 and count 5, the next search starts at 107, leaving 102 to 106 to the caller. A
  // count of 1 or less takes a single id.
  if (count > 1) nextControlId_ = first + count;
  return first;
}

bool OVCompositeWnd::AddDependent(const OVWndRef& master, const OVWndRef& dependent, int style) {
  OVDependencyRecord* record = new OVDependencyRecord();
  record->dependent = dependent;
  // Only the low four bits of style are kept as the kind, so 0x25 is stored as 5.
  record->kind = style & 0xF;
  record->columnWidth = -1;
  dependents_.FindOrAdd(master)->records.Add(record);
  return true;
}

OVWndRef OVCompositeWnd::GetDependent(const OVWndRef& master, int index) const {
  OVDependentsMap::Entry* entry = dependents_.Find(master);
  if (entry == nullptr || index < 0 || index >= entry->records.GetCount()) return OVWndRef();
  return entry->records[index]->dependent;
}

int OVCompositeWnd::GetDependentWidth(const OVWndRef& master, int index) const {
  OVWndRef dependent = GetDependent(master, index);
  if (!dependent.IsSet()) return 0;
  RECT rect = dependent.Get()->GetRectInParent();
  return rect.right - rect.left;
}

// Dependents are switched before their master, at every depth. The dependencies must not form a
// circle, as nothing else ends the recursion.
void OVCompositeWnd::EnableWithDependents(const OVWndRef& child, bool enable) {
  if (OVDependentsMap::Entry* entry = dependents_.Find(child)) {
    for (int i = 0; i < entry->records.GetCount(); ++i) {
      EnableWithDependents(entry->records[i]->dependent, enable);
    }
  }
  if (OVWnd* window = child.Get()) window->Enable(enable);
}

// This composite's own focus child wins. Only when it has none does a deep search descend into
// child composites, in list order, and return the first one found.
OVWnd* OVCompositeWnd::GetFocusChild(bool deep) {
  if (focusChild_ != nullptr || !deep) return focusChild_;
  for (int i = 0; i < children_.GetCount(); ++i) {
    OVWnd* child = children_[i]->child.Get();
    OVCompositeWnd* composite = child != nullptr ? child->AsComposite() : nullptr;
    if (composite == nullptr) continue;
    if (OVWnd* focus = composite->GetFocusChild(true)) return focus;
  }
  return nullptr;
}

void OVCompositeWnd::SetFocusChild(OVWnd* child) {
  OVWndRef old = OVWnd::GetFocusWindow();
  // Clearing always goes on, so that a focus child never outlives its record even while
  // the Win32 focus is elsewhere.
  if (child != nullptr && old.Get() == child) return;
  // The focus messages and handlers below can destroy this composite, so self is checked after
  // they run and before any member is touched.
  OVWndDestroyWatch self(this);
  OVWndRef newChild(child);
  // The composite that holds the old focus control as its focus child, watched: when the
  // Win32 focus leaves that composite's host below, its WM_KILLFOCUS already tells the
  // control and clears the focus child, and the control must not lose the focus twice.
  OVWndRef oldHolder;
  if (OVWnd* oldControl = old.Get(); oldControl != nullptr && oldControl->IsKindOf("OVControlWnd")) {
    OVWndRef oldParent = oldControl->GetParent();
    OVCompositeWnd* parent = oldParent.IsSet() ? oldParent.Get()->AsComposite() : nullptr;
    if (parent != nullptr && parent->focusChild_ == oldControl) oldHolder.Set(parent);
  }
  // Only setting a child pulls the Win32 focus to the host; clearing leaves it where it is.
  if (child != nullptr) {
    OVWndRef host = GetHost(true);
    if (host.IsSet()) host.Get()->SetFocus();  // WM_KILLFOCUS and WM_SETFOCUS run now
    // The focus change may have closed the old window, which must then not be notified.
    if (old.IsSet() && !old.Get()->IsWindow()) old.Reset();
  }
  if (self.IsDestroyed()) return;
  if (OVWnd* oldControl = old.Get(); oldControl != nullptr && oldControl->IsKindOf("OVControlWnd")) {
    OVCompositeWnd* holder = oldHolder.IsSet() ? oldHolder.Get()->AsComposite() : nullptr;
    // If the recorded holder no longer names the old control, WM_KILLFOCUS has already cleared it
    // and told the control, so the OnKillFocus call below is left out.
    const bool toldAlready = holder != nullptr && holder->focusChild_ != oldControl;
    OVWndRef oldParent = oldControl->GetParent();
    if (OVCompositeWnd* parent = oldParent.IsSet() ? oldParent.Get()->AsComposite() : nullptr) {
      parent->focusChild_ = nullptr;
    }
    if (!toldAlready) {
      oldControl->GetEvents()->OnKillFocus(newChild);
      if (self.IsDestroyed()) return;
    }
  }
  // The field is set before OnSetFocus runs, so a handler that asks for the focus child already
  // gets the new one. The old control has heard of its loss by then.
  focusChild_ = newChild.Get();
  if (focusChild_ != nullptr) focusChild_->GetEvents()->OnSetFocus(old);
}

void OVCompositeWnd::SetCaptureChild(OVWnd* child) {
  captureChild_ = child;
  if (child != nullptr) {
    SetCapture();
  } else {
    ReleaseCapture();
  }
}

// Maps a child's own timer id to a free host id, so that two children can use the same id without
// clashing. Asking again for the same child and id restarts the existing host timer with the new
// period instead of adding another.
void OVCompositeWnd::SetChildTimer(OVWnd* child, UINT_PTR childTimerId, UINT milliseconds) {
  // Both ends of the range count, hence the + 1: ids 100 to 109 would make 10 slots.
  constexpr int kIds = static_cast<int>(kLastHostTimer - kFirstHostTimer + 1);
  bool used[kIds] = {};
  for (int i = 0; i < hostTimers_.GetCount(); ++i) {
    const HostTimer& timer = hostTimers_[i];
    if (timer.child == child && timer.childId == childTimerId) {
      SetTimer(timer.hostId, milliseconds);
      return;
    }
    used[timer.hostId - kFirstHostTimer] = true;
  }
  // Takes the lowest unused id. When all are in use, no timer is started.
  for (int i = 0; i < kIds; ++i) {
    if (used[i]) continue;
    UINT_PTR hostId = kFirstHostTimer + i;
    hostTimers_.Add(HostTimer{child, hostId, childTimerId});
    SetTimer(hostId, milliseconds);
    return;
  }
}

bool OVCompositeWnd::KillChildTimer(OVWnd* child, UINT_PTR childTimerId) {
  for (int i = 0; i < hostTimers_.GetCount(); ++i) {
    if (hostTimers_[i].child == child && hostTimers_[i].childId == childTimerId) {
      // The host id is copied before RemoveAt, because the entry is gone when KillTimer needs it.
      UINT_PTR hostId = hostTimers_[i].hostId;
      hostTimers_.RemoveAt(i);
      KillTimer(hostId);
      return true;
    }
  }
  return false;
}

// Turns a host timer id back into the child and its own id. Ids outside the host range belong to
// the base class.
LRESULT OVCompositeWnd::OnTimer(UINT_PTR id) {
  if (id < kFirstHostTimer || id > kLastHostTimer) return OVCoreWnd::OnTimer(id);
  OVWndDestroyWatch watch(this);
  for (int i = 0; i < hostTimers_.GetCount(); ++i) {
    if (hostTimers_[i].hostId != id) continue;
    OVWnd* child = hostTimers_[i].child;
    SetDispatchingTimer(true);
    child->GetEvents()->OnTimer(hostTimers_[i].childId);
    // The handler may have destroyed this composite, so the flag is reset only if it survives. The
    // return right after keeps the loop from reading a timer list that the handler may have
    // changed.
    if (!watch.IsDestroyed()) SetDispatchingTimer(false);
    return 0;
  }
  // No child holds it any more: a stale timer stops.
  if (!watch.IsDestroyed()) KillTimer(id);
  return 0;
}

// The name check must come before the static_cast, which tests nothing itself. Null or a window of
// another kind gives null.
OVControlWnd* OVCompositeWnd::AsControlWnd(OVWnd* window) {
  return window != nullptr && window->IsKindOf("OVControlWnd") ? static_cast<OVControlWnd*>(window) : nullptr;
}

OVControlsWnd* OVCompositeWnd::AsControlsWnd(OVWnd* window) {
  return window != nullptr && window->IsKindOf("OVControlsWnd") ? static_cast<OVControlsWnd*>(window) : nullptr;
}

OVCoreWnd* OVCompositeWnd::AsCoreWnd(OVWnd* window) {
  return window != nullptr && window->IsKindOf("OVCoreWnd") ? static_cast<OVCoreWnd*>(window) : nullptr;
}

// A null source clears the target to an empty rectangle; a null target is returned untouched.
RECT* OVCompositeWnd::CopyRectOrClear(RECT* target, const RECT* source) {
  if (target == nullptr) return target;
  *target = source != nullptr ? *source : RECT{0, 0, 0, 0};
  return target;
}
