/*
 * The shared reference is checked before it is written, so a duplicate leaves it pointing at the
 * manager that survives.
 */
#include "frontend/level_manager.hpp"

hb::Ref<LevelManager> LevelManager::instance;

void LevelManager::describe(hb::Describe<LevelManager>& d) {
    d.field("isLevel", &LevelManager::isLevel);
    d.global("instance", &LevelManager::instance, hb::Ref<LevelManager>{});
}

void LevelManager::on_create() {
    if (instance) {
        object().destroy();
        return;
    }
    instance = this;
    object().keep_across_loads();
}
