/*
 * Describes the renderer as hidden and the material list as optional.
 */
#include "fieldwork/color_manager.hpp"

void ColorManager::describe(hb::Describe<ColorManager>& d) {
    d.hidden("rend", &ColorManager::rend);
    d.list("Mat", &ColorManager::Mat, 0, hb::Need::Optional);
}
