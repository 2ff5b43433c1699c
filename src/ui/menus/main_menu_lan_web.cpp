// A page offers no LAN play: the party room makes and joins online rooms only.
#include "ui/menus/main_menu.h"

namespace zibble::ui {

bool MainMenu::lan_offered() {
    return false;
}

bool MainMenu::lan_has_address() {
    return false;
}

void MainMenu::start_lan_scan() {}

void MainMenu::stop_lan_scan() {}

LanScan* MainMenu::scanner() const {
    return nullptr;
}

}  // namespace zibble::ui
