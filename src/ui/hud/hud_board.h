#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/leaderboard_entry.h"
#include "core/signal.h"
#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "platform/controls/texture_rect.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

class UiIcon;

// The TOP SNAKES board: the heaviest snakes, the player's own row below them
// when it is not among them (highlighted, behind a "• • •" separator), a
// crown for the leader. A tap folds it to its title (the player's rank) and
// back; the folded state is kept for every board of the app's run. Every
// pointer event on the board is taken, so a tap on it never steers.
class HudBoard : public controls::PanelContainer {
  public:
    static constexpr int ROWS = 6;
    static constexpr const char* SEPARATOR = "• • •";
    static inline bool collapsed = false;

    HudBoard();

    // Shows the entries: the first `top` (3 compact, else 5), then the own
    // entry (id `own_id`) when it is not among them, ranked `own_rank` (or
    // by its place when that is 0).
    void update(const std::vector<LeaderboardEntry>& entries, int64_t own_id, int own_rank);
    // The sizes of the compact layout or the normal one; rows forget their mass.
    void set_compact(bool compact);
    int top() const { return compact_ ? 3 : 5; }

    // Emitted after a tap folded or unfolded the board.
    Signal<> tapped;

    // ----- read-outs
    struct Row {
        controls::PanelContainer* panel = nullptr;
        controls::Label* rank = nullptr;
        controls::TextureRect* crown = nullptr;
        controls::TextureRect* head = nullptr;
        controls::Label* name = nullptr;
        controls::Label* mass = nullptr;
        bool shown = false;
        int64_t c_rank = -1;
        int c_skin = -1;
        std::string c_name;
        int64_t c_mass = -1;
        int c_me = 0;
    };
    const Row& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    int shown_rows() const;
    const std::string& title() const { return title_->text(); }
    UiIcon* chevron() const { return chevron_; }
    controls::Label* separator() const { return separator_; }
    // The row the separator stands before, or -1 when it is hidden.
    int separator_before() const;

    void gui_input(InputEvent& event, Vec2 local) override;

  private:
    void fill_row(int index, int64_t rank, const LeaderboardEntry& entry, bool own);
    void hide_rows_from(int index);
    void place_separator(int before);

    controls::VBoxContainer* column_ = nullptr;
    controls::TextureRect* trophy_ = nullptr;
    controls::Label* title_ = nullptr;
    UiIcon* chevron_ = nullptr;
    controls::Label* separator_ = nullptr;
    std::array<Row, ROWS> rows_{};
    bool compact_ = false;
};

}  // namespace zibble::ui
