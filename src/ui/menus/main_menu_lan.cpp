// The party room's scanner of the local network.
#include "net/lan/lan_scan.h"
#include "ui/menus/main_menu.h"

namespace zibble::ui {

bool MainMenu::lan_offered() {
    return LanScan::supported();
}

bool MainMenu::lan_has_address() {
    return !LanScan::local_ipv4().empty();
}

void MainMenu::start_lan_scan() {
    if (!LanScan::supported()) return;
    if (!scanner_) {
        auto scan = std::make_unique<LanScan>();
        if (lan_scan_setup) lan_scan_setup(*scan);
        scan->rooms_changed.connect(
            [this](const std::vector<LanRoomInfo>& rooms) { on_lan_rooms(rooms); });
        scanner_ = add_child(std::move(scan))->ref_as<LanScan>();
    }
    on_lan_rooms(scanner_->rooms);
}

void MainMenu::stop_lan_scan() {
    if (LanScan* scan = scanner_.get()) {
        scan->rooms_changed.disconnect_all();
        scan->queue_free();
        // Gone for the menu at once, though freed at the end of the frame.
        scanner_.reset();
    }
}

LanScan* MainMenu::scanner() const {
    return scanner_.get();
}

}  // namespace zibble::ui
