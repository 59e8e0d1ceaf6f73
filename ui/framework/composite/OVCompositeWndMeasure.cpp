// The composite window's measuring and placing with dependents, the alignment columns
// of left-hand captions, and its share of every layout.

#include <algorithm>
#include <vector>

#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace {

// The 3 px between a master and its caption above.
constexpr int kAboveGap = 3;

bool IsColumnKind(int kind) { return kind == kOVDependentLeftInColumn || kind == kOVDependentLeftNewColumn; }

}  // namespace

int OVCompositeWnd::GetCentringLimit() {
  return ovui::ScaleRounded(GetWindowFrameSkinMetric(), 1.5);
}

int OVCompositeWnd::MeasureHeight(const OVWndRef& child, int width) {
  int sum = 0;
  if (OVDependentsMap::Entry* entry = dependents_.Find(child)) {
    for (int i = 0; i < entry->records.GetCount(); ++i) {
      OVDependencyRecord* record = entry->records[i];
      switch (record->kind) {
        case kOVDependentAbove:
          // A caption measuring 0 or -1 still counts its 3 px.
          sum += kAboveGap + MeasureHeight(record->dependent, width);
          break;
        case kOVDependentLeft:
        case kOVDependentRight:
          width -= MeasureWidth(record->dependent) + kGapUnit;
          break;
        case kOVDependentLeftInColumn:
        case kOVDependentLeftNewColumn:
          if (record->columnWidth == -1) ResolveChildDependencies();
          width -= kGapUnit + record->columnWidth;
          break;
        default:
          break;
      }
    }
  }
  return sum + OVLayoutWnd::MeasureHeight(child, width);
}

int OVCompositeWnd::MeasureWidth(const OVWndRef& child) {
  int width = OVLayoutWnd::MeasureWidth(child);
  if (OVDependentsMap::Entry* entry = dependents_.Find(child)) {
    for (int i = 0; i < entry->records.GetCount(); ++i) {
      OVDependencyRecord* record = entry->records[i];
      if (record->kind == kOVDependentLeft || record->kind == kOVDependentRight) {
        width += MeasureWidth(record->dependent) + kGapUnit;
      } else if (IsColumnKind(record->kind)) {
        if (record->columnWidth == -1) ResolveChildDependencies();
        width += kGapUnit + record->columnWidth;
      }
    }
  }
  return width;
}

void OVCompositeWnd::PlaceDependents(const OVWndRef& child, OVRect* layout) {
  OVDependentsMap::Entry* entry = dependents_.Find(child);
  if (entry == nullptr) return;
  for (int i = 0; i < entry->records.GetCount(); ++i) {
    OVDependencyRecord* record = entry->records[i];
    switch (record->kind) {
      case kOVDependentAbove:
        PlaceChildTop(record->dependent, layout, kAboveGap, 0);
        break;
      case kOVDependentRight:
        PlaceChildRight(record->dependent, layout, kGapUnit, 0);
        break;
      case kOVDependentLeftInColumn:
      case kOVDependentLeftNewColumn:
      case kOVDependentLeft: {
        bool column = IsColumnKind(record->kind);
        if (column && record->columnWidth == -1) ResolveChildDependencies();
        // A single-line control gets its caption centred beside it, a taller one at the
        // top of its box.
        int align = layout->ScaledHeight(1.0, true) <= GetCentringLimit() ? 2 : 0;
        PlaceChildLeft(record->dependent, layout, kGapUnit, align);
        if (column && record->dependent.IsSet()) {
          // The master starts at the column's edge, whatever its own caption's width.
          RECT placed = record->dependent.Get()->GetRectInParent();
          int placedWidth = placed.right - placed.left;
          if (placedWidth < record->columnWidth) layout->CutLeft(record->columnWidth - placedWidth);
        }
        break;
      }
      default:
        break;
    }
  }
}

bool OVCompositeWnd::ResolveChildDependencies() {
  // A column dependent with column dependents of its own would resolve again while
  // being measured; its own columns then count as unresolved.
  if (resolving_) return true;
  resolving_ = true;
  std::vector<OVDependencyRecord*> column;
  int maximum = 0;
  auto closeColumn = [&]() {
    for (OVDependencyRecord* member : column) member->columnWidth = maximum;
  };
  for (int i = 0; i < children_.GetCount(); ++i) {
    OVDependentsMap::Entry* entry = dependents_.Find(children_[i]->child);
    if (entry == nullptr) continue;
    for (int j = 0; j < entry->records.GetCount(); ++j) {
      OVDependencyRecord* record = entry->records[j];
      if (!IsColumnKind(record->kind)) continue;
      if (record->kind == kOVDependentLeftNewColumn) {
        closeColumn();
        column.clear();
        maximum = 0;
      }
      column.push_back(record);
      maximum = std::max(maximum, MeasureWidth(record->dependent));
    }
  }
  closeColumn();
  resolving_ = false;
  return true;
}

void OVCompositeWnd::OnLayout(OVRect*) {
  if (hideChildrenBeforeLayout_ && GetApplyPlacement()) HideAllChildren();
  ResolveChildDependencies();
}

void OVCompositeWnd::HideAllChildren() {
  for (int i = 0; i < children_.GetCount(); ++i) children_[i]->child.Show(SW_HIDE);
}
