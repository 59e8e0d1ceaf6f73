// The merger of several lists into one list value.

#include "ui/controls/listdialog/OVListMerge.h"

// Counts in how many lists each text occurs and turns the counts into check flags. AddValue feeds
// in only the checked entries, order_ keeps the texts in order of first appearance, and Finish
// belongs after the last list, since it compares counts with lists_.
void OVListMerge::AddList(const OVStringArray& texts) {
  OVStringArray seen;
  for (int i = 0; i < texts.GetCount(); ++i) {
    const OVString& text = texts[i];
    // Repeats within one list count once; otherwise a text twice in one of two lists would seem
    // common to both.
    if (seen.Contains(text.GetText(), true)) continue;
    seen.Add(text);
    int count = 0;
    if (!counts_.Lookup(text.GetText(), count)) order_.Add(text);
    counts_.SetValue(text.GetText(), count + 1, true);
  }
  if (lists_ == 0) {
    first_.Copy(texts);
  } else if (!(texts == first_)) {
    allEqual_ = false;
  }
  ++lists_;
}

void OVListMerge::AddValue(const OVListValue& value) {
  OVStringArray texts;
  for (int i = 0; i < value.GetCount(); ++i) {
    if (value.Get(i).flag == OVListValue::kChecked) texts.Add(value.Get(i).text);
  }
  AddList(texts);
}

void OVListMerge::Finish(OVListValue& out) const {
  out.RemoveAll();
  out.SetOrdered(true);
  for (int i = 0; i < order_.GetCount(); ++i) {
    int count = 0;
    counts_.Lookup(order_[i].GetText(), count);
    // Of three lists, a count of 3 gives checked, 1 or 2 partly checked.
    int flag = count >= lists_ ? OVListValue::kChecked
               : count == 0    ? OVListValue::kUnchecked
                               : OVListValue::kPartlyChecked;
    out.Add(order_[i], flag);
  }
  if (!allEqual_) {
    out.Sort();
    out.SetOrdered(false);
  }
}
