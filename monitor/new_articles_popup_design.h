/*
 * Exposes the popup's design, from which NewArticlesPopup's constructor builds its window.
 */
#pragma once

#include "platform/ui/design.h"

extern const platform::ui::WindowDesign new_articles_popup_design;
