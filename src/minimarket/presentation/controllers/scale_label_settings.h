#pragma once

#include "minimarket/domain/scale_label.h"

// The layout of the shop's scale labels, kept in the per-user preferences (group "scale_labels"). Values
// that are missing or unreadable give the usual layout: prefixes 20 to 29, five item digits, five value
// digits, weight in grams.
ScaleLabelLayout readScaleLabelLayout();
void writeScaleLabelLayout(const ScaleLabelLayout& layout);
