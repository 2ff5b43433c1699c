#pragma once

#include <string>

#include "platform/controls/containers.h"
#include "platform/controls/label.h"
#include "ui/kit/ui_types.h"

namespace zibble::ui {

// A comic speech bubble: word-wrapped navy text (a word longer than a line
// breaks inside) in a white rounded box with a navy border, a soft shadow and
// a tail below its bottom edge, leaning left. Short texts give a narrow
// one-line bubble; long ones wrap at `max_text_width` and grow downwards.
// The tail lies outside the bubble's rectangle; layout reserves no room for it.
class UiSpeechBubble : public controls::MarginContainer {
  public:
    UiSpeechBubble();

    int font_size = 34;
    float tail_x = 0.5f;     // the tail's place, a share of the width
    float tail_len = 26.0f;  // how far its tip reaches below the bottom edge
    float max_text_width = 320.0f;

    void set_text(const std::string& text);
    const std::string& text() const { return text_; }
    controls::Label* label() const { return label_; }

    // The tail's three points for a bubble of this size.
    struct Tail {
        Vec2 a, b, tip;
    };
    Tail tail(Vec2 bubble_size) const;

    void on_enter_tree() override;
    void on_draw(Canvas& canvas) override;

  private:
    void fit();

    std::string text_;
    controls::Label* label_ = nullptr;
};

}  // namespace zibble::ui
