#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// What a brag card shows, as the in-game overlay builds it. Two cards are the
// same card when every field is equal ("run" and "new_best" included).
struct BragInfo {
    std::string name;  // "Player" on the card when empty
    int64_t skin = 0;
    int64_t best = 0;  // the larger of the stored best and this run
    std::string mode = "endless";
    std::optional<int64_t> run;
    std::optional<bool> new_best;
    bool operator==(const BragInfo&) const = default;
};

// A challenged friend who was offline, to be offered the room the menu is
// creating; empty when none.
struct PendingInvite {
    std::string name;
    std::string player_id;
    bool empty() const { return name.empty() && player_id.empty(); }
};

// The brag card (a 1200 × 630 picture of the player's best, rendered off
// screen and kept as PNG) and sharing: the brag, and room invites. A share
// goes to the browser page's share sheet (web build), the native share sheet
// or the clipboard, and answers which: "shared", "copied" or, for the brag
// card outside the web build, "saved+copied" (its picture saved as
// brag_card.png in the user data folder).
class UiShare {
  public:
    UiShare() = delete;

    static constexpr int CARD_W = 1200, CARD_H = 630;
    static constexpr const char* SHARE_TITLE = "Zibble Room";
    static constexpr const char* CARD_FILE = "brag_card.png";
    static constexpr const char* SHARE_FILE = "zibble-room-best.png";

    static inline std::vector<uint8_t> card_png;  // empty while none is finished
    static inline BragInfo card_info;
    static inline PendingInvite pending_invite;

    // Renders the card for `info` at the end of the frame (its picture two
    // drawn frames later), unless that very card is finished already. A
    // picture finished for a card that is no longer current is dropped.
    static void prepare_card(const BragInfo& info);
    static std::string share_card();
    static std::string share_text(const std::string& text, const std::string& url);
    static std::string share_invite(const std::string& code);

    static std::string brag_text(const BragInfo& info);
    static std::string brag_link();
    static std::string invite_text(const std::string& code);
    static std::string invite_url(const std::string& code);

    // Forgets the card (tests).
    static void reset();
};

// The card's picture, drawn in card pixels.
class UiCardArt : public controls::Control {
  public:
    explicit UiCardArt(BragInfo info);
    void on_draw(Canvas& canvas) override;

  private:
    BragInfo info_;
};

}  // namespace zibble::ui
