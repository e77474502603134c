#pragma once
// The settings record of a new document, and the section resets that the pages' "Reset to default"
// actions run alone. A section reset writes only its own fields (and the key slots it gives back or
// reserves again).
#include <string_view>

#include "emucfg/core/state.h"

namespace emucfg {

// Whole record for `model` (0 = none chosen): zero, tag and model, key availability, then the seven
// section resets in order.
void ResetSettingsToDefaults(ConfiguratorState& s, int model);

void ResetSystemDefaults(ConfiguratorState& s);
void ResetMenuTextDefaults(ConfiguratorState& s);
void ResetBarcodeDefaults(ConfiguratorState& s);
void ResetWlanDefaults(ConfiguratorState& s);
void ResetEmulationDefaults(ConfiguratorState& s);
void ResetKeyMapDefaults(ConfiguratorState& s);
void ResetScreenDefaults(ConfiguratorState& s);

// The twelve groups of terminal menu texts inside MenuTextBlock.
inline constexpr int kMenuTextGroups = 12;
inline constexpr int kMenuTextBytes = 41;
struct MenuTextGroup {
    int offset;              // record offset of the group's first slot
    int slots;               // 4 or 8
    int lines;               // how many of them the summary shows
    int smallWidth;          // text width for model 1
    int largeWidth;          // text width for the other models
    std::string_view smallName;
    std::string_view largeName;
};
const MenuTextGroup& MenuTextGroupAt(int group);
// The text width of a group for a model.
int MenuTextWidth(const MenuTextGroup& g, int model);
// The default text of line `line` of a group for a model of an edition, without its padding
// (model 0 counts as model 1; empty for a blank slot).
std::string_view DefaultMenuText(const Edition& e, int model, int group, int line);

} // namespace emucfg
