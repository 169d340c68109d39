/*
 * Gathers the per-directory registration functions behind one inline call that runs them on the
 * same table.
 */
#pragma once
#include "platform/describe.hpp"

// Every behaviour class of the game, one table per directory.
void add_level_classes(hb::ClassTable& table);
void add_fieldwork_classes(hb::ClassTable& table);
void add_outcome_classes(hb::ClassTable& table);
void add_guidance_classes(hb::ClassTable& table);
void add_frontend_classes(hb::ClassTable& table);
void add_ads_classes(hb::ClassTable& table);
void add_hud_classes(hb::ClassTable& table);

// A new directory needs both a declaration above and a call here; declared alone, its classes are
// not registered.
inline void add_game_classes(hb::ClassTable& table) {
    add_level_classes(table);
    add_fieldwork_classes(table);
    add_outcome_classes(table);
    add_guidance_classes(table);
    add_frontend_classes(table);
    add_ads_classes(table);
    add_hud_classes(table);
}
