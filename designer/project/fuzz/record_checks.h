#pragma once
// Checks shared by the harnesses that read batch records from files: every clamped accessor of
// the record stays in its range, for every menu, form and lookup and indexes one beyond.
#include "FuzzInput.h"
#include "designer/project/sx_record.h"

namespace designer::fuzz {

inline bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

inline void sxAccessors(const SXProjectRecord& r) {
    (void)r.Tag.text();
    for (const auto& m : r.Menu) {
        CORVANE_FUZZ_CHECK(in(m.escCode(), 0, kSXMaxGotoCode));
        for (int i = -1; i <= kSXMenuItems; ++i) CORVANE_FUZZ_CHECK(in(m.gotoCode(i), 0, kSXMaxGotoCode));
        (void)m.Menu_Caption.text();
        for (const auto& c : m.Item_Caption) (void)c.text();
    }
    for (const auto& f : r.Form) {
        CORVANE_FUZZ_CHECK(in(f.escCode(), 0, kSXMaxGotoCode) && in(f.nextScreen(), 0, kSXMaxGotoCode));
        CORVANE_FUZZ_CHECK(in(f.lookupTable(), -1, kSXLookups - 1));
        CORVANE_FUZZ_CHECK(in(f.usedLines(), 0, kSXLines));
        for (int l = -1; l <= kSXLines; ++l) {
            CORVANE_FUZZ_CHECK(in(f.dataType(l), 0, kSXMaxDataType));
            CORVANE_FUZZ_CHECK(in(f.lookupFieldCode(l), 0, kMaxLookupFieldCode));
            CORVANE_FUZZ_CHECK(in(f.lookupFieldIndex(l), -1, kSXLookupFields - 1));
        }
        for (const auto& p : f.Prompt) (void)p.text();
    }
    for (const auto& l : r.Lookup) {
        CORVANE_FUZZ_CHECK(in(l.fieldCount(), 0, kSXLookupFields));
        CORVANE_FUZZ_CHECK(in(l.primaryKey(), 0, kSXLookupFields - 1));
    }
}

} // namespace designer::fuzz
