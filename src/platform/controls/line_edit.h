#pragma once

#include <string>

#include "platform/controls/control.h"

namespace zibble::controls {

// A single-line text field. Clicking it takes focus (and starts the
// platform's text input, so typed text arrives as text events); while
// focused it takes typed text, Backspace, Delete, Left, Right, Home, End,
// Ctrl+A (select all) and Enter (submit). `max_length` counts characters
// (codepoints); 0 means no limit. Style boxes "normal", "focus", "read_only";
// colours "font_color", "font_placeholder_color", "font_uneditable_color",
// "caret_color", "selection_color", "font_selected_color"; "caret_width".
class LineEdit : public Control {
  public:
    explicit LineEdit(std::string name = "LineEdit");
    const char* type_name() const override { return "LineEdit"; }

    void set_text(std::string text);  // cut to max_length; caret to the end
    const std::string& text() const { return text_; }
    std::string placeholder;
    int max_length = 0;
    bool editable = true;
    bool select_all_on_focus = false;
    // Text that fits is drawn centred in the field (else from its left edge).
    bool center_text = false;

    void select_all();
    void deselect();
    bool has_selection() const { return sel_from_ != sel_to_; }
    std::string selected_text() const;
    // Caret position in codepoints.
    int caret() const { return caret_; }
    void set_caret(int codepoint_index);
    // Inserts at the caret (replacing a selection), within max_length.
    void insert_text(std::string_view text);

    Vec2 get_minimum_size() const override;
    void on_draw(Canvas& canvas) override;
    void gui_input(InputEvent& event, Vec2 local) override;
    void on_focus_changed(bool focused) override;

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;
    // Typing past max_length: the characters that did not fit.
    Signal<const std::string&> text_change_rejected;

  private:
    int length() const;                  // in codepoints
    size_t byte_at(int cp_index) const;  // byte offset of a codepoint index
    void erase_selection();
    // Where the text starts inside the content area: 0, or the centring
    // offset for a text of `width` that fits.
    float text_offset(float content_width, float width) const;
    void changed();

    std::string text_;
    int caret_ = 0;
    int sel_from_ = 0, sel_to_ = 0;
};

}  // namespace zibble::controls
