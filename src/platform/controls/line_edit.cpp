/*
 * Edits one line of UTF-8 text through a caret and a selection, both kept as codepoint indices
 * between 0 and the text's length and turned into byte offsets only when the string is cut or
 * extended. Key, text and mouse events arrive in gui_input, which moves the caret or edits the
 * string; edits made there end in the text_changed signal. Gaining or losing focus switches the
 * window's text input on or off. Drawing works out the scroll from the caret each time, so no view
 * position is stored.
 */
#include "platform/controls/line_edit.h"

#include <algorithm>

#include "core/utf8.h"
#include "platform/controls/label.h"
#include "platform/engine/backend.h"
#include "platform/engine/scene_tree.h"
#include "platform/gfx/font.h"

namespace zibble::controls {

namespace {

int count_codepoints(std::string_view s) {
    int n = 0;
    // next_code_point moves i itself, so the loop has no step of its own.
    for (size_t i = 0; i < s.size();) {
        next_code_point(s, i);
        ++n;
    }
    return n;
}

// The first `n` codepoints of s (whole characters only).
std::string_view first_codepoints(std::string_view s, int n) {
    // An n past the end yields the whole string, and n of zero or less yields nothing. The result
    // is a view into s, valid only while s is unchanged.
    size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k)
        next_code_point(s, i);
    return s.substr(0, i);
}

}  // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::Click;
}

int LineEdit::length() const {
    return count_codepoints(text_);
}

size_t LineEdit::byte_at(int cp_index) const {
    // Scans from the start, so the cost grows with the text. In "aéb" index 2 is byte 3, since "é"
    // takes two bytes; negative indices count as 0.
    return first_codepoints(text_, std::max(cp_index, 0)).size();
}

void LineEdit::set_text(std::string text) {
    // The cut is copied into a new string first, because the view points into the very string
    // being replaced.
    if (max_length > 0 && count_codepoints(text) > max_length)
        text = std::string(first_codepoints(text, max_length));
    text_ = std::move(text);
    caret_ = length();
    // Any equal pair means no selection. Unlike typing, setting the text from code emits no
    // text_changed.
    sel_from_ = sel_to_ = 0;
}

void LineEdit::select_all() {
    sel_from_ = 0;
    sel_to_ = length();
    caret_ = sel_to_;
}

void LineEdit::deselect() {
    sel_from_ = sel_to_ = caret_;
}

std::string LineEdit::selected_text() const {
    if (!has_selection()) return {};
    int a = std::min(sel_from_, sel_to_), b = std::max(sel_from_, sel_to_);
    size_t ba = byte_at(a), bb = byte_at(b);
    return text_.substr(ba, bb - ba);
}

void LineEdit::set_caret(int i) {
    // The clamp lets the arrow keys ask for one step beyond either end. The caret must be set
    // before deselect(), which collapses the selection onto it.
    caret_ = std::clamp(i, 0, length());
    deselect();
}

void LineEdit::erase_selection() {
    if (!has_selection()) return;
    int a = std::min(sel_from_, sel_to_), b = std::max(sel_from_, sel_to_);
    // Both offsets are taken before the erase, which would shift them. No signal is sent here: the
    // callers emit it, so replacing a selection reports one change, not two.
    size_t ba = byte_at(a), bb = byte_at(b);
    text_.erase(ba, bb - ba);
    caret_ = a;
    sel_from_ = sel_to_ = a;
}

void LineEdit::changed() {
    text_changed.emit(text_);
}

void LineEdit::insert_text(std::string_view in) {
    if (!editable) return;
    // Only printable text: control characters (newlines, tabs) are dropped.
    std::string clean;
    for (size_t i = 0; i < in.size();) {
        size_t start = i;
        uint32_t cp = next_code_point(in, i);
        if (cp < 0x20 || cp == 0x7F) continue;
        clean.append(in.substr(start, i - start));
    }
    // Remembered before the erase clears it: if nothing gets inserted afterwards, the removed
    // selection must still be reported as a change.
    bool had_selection = has_selection();
    erase_selection();
    if (clean.empty()) {
        if (had_selection) changed();
        return;
    }
    // Counted after the selection is gone, so replaced characters free their room: with max_length
    // 5, "abcde" and two characters selected, inserting "xyz" puts in "xy" and rejects "z". Room
    // turns negative if max_length was lowered below the current length, hence the max with 0.
    int room = max_length > 0 ? max_length - length() : count_codepoints(clean);
    std::string_view fits = first_codepoints(clean, std::max(room, 0));
    // Listeners run before the insertion: they see the text with the selection removed and the new
    // characters not yet in it.
    if (fits.size() < clean.size()) text_change_rejected.emit(clean.substr(fits.size()));
    if (fits.empty()) {
        if (had_selection) changed();
        return;
    }
    text_.insert(byte_at(caret_), fits);
    caret_ += count_codepoints(fits);
    sel_from_ = sel_to_ = caret_;
    changed();
}

Vec2 LineEdit::get_minimum_size() const {
    Vec2 m;
    auto font = get_theme_font();
    const float fs = get_theme_font_size();
    // Room for two wide letters whatever the text, so the field does not grow while someone types.
    if (font) m = {font->measure("M", fs) * 2.0f, font->line_height(fs)};
    if (auto box = get_theme_stylebox("normal")) m += box->minimum_size();
    return m;
}

void LineEdit::on_focus_changed(bool focused) {
    Window* window = tree() ? tree()->window() : nullptr;
    if (focused) {
        if (select_all_on_focus) select_all();
        if (editable && window) window->start_text_input();
    } else {
        deselect();
        // Stops regardless of editable, which may have been switched off while the field had
        // focus.
        if (window) window->stop_text_input();
    }
}

void LineEdit::gui_input(InputEvent& e, Vec2 local) {
    if (e.type == InputEvent::Type::MouseButton && e.pressed && e.button == MouseButton::Left) {
        // Caret at the nearest character boundary.
        auto font = get_theme_font();
        // The two boxes may have different margins, which shift where the text starts.
        auto box = get_theme_stylebox(has_focus() ? "focus" : "normal");
        const float fs = get_theme_font_size();
        const float content_w = size().x - (box ? box->margin_left + box->margin_right : 0.0f);
        float x = local.x - (box ? box->margin_left : 0.0f) -
                  (font ? text_offset(content_w, font->measure(text_, fs)) : 0.0f);
        // A click to the right of the last midpoint keeps this value and lands at the end.
        int best = length();
        if (font) {
            float prev = 0.0f;
            for (int i = 1; i <= length(); ++i) {
                float w = font->measure(first_codepoints(text_, i), fs);
                // Compares with the middle of each character: with boundaries at 0, 10 and 20, x =
                // 4 gives index 0, x = 6 gives 1 and x = 16 gives 2.
                if (x < (prev + w) * 0.5f) {
                    best = i - 1;
                    break;
                }
                prev = w;
            }
        }
        // With select_all_on_focus, a click leaves an existing selection alone; otherwise it would
        // at once undo the selection made when focus arrived.
        if (!(select_all_on_focus && has_selection())) set_caret(best);
        e.set_handled();
        return;
    }
    if (!has_focus()) return;
    if (e.type == InputEvent::Type::Text) {
        insert_text(e.text);
        e.set_handled();
        return;
    }
    if (e.type != InputEvent::Type::Key || !e.pressed) return;
    const bool ctrl = (e.mods & (kModCtrl | kModMeta)) != 0;
    // Cases that break reach set_handled() below and consume the key, even when a read-only field
    // ignores it; cases that return leave the event to others.
    switch (e.key) {
        case Key::Backspace:
            if (!editable) break;
            if (has_selection()) {
                erase_selection();
                changed();
            } else if (caret_ > 0) {
                // Removes a whole codepoint: with the caret at 2 in "aé", bytes 1 to 3 go.
                size_t a = byte_at(caret_ - 1), b = byte_at(caret_);
                text_.erase(a, b - a);
                --caret_;
                // Moves the collapsed selection along with the caret, so it cannot point past the
                // shortened text.
                deselect();
                changed();
            }
            break;
        case Key::Delete:
            if (!editable) break;
            if (has_selection()) {
                erase_selection();
                changed();
            } else if (caret_ < length()) {
                size_t a = byte_at(caret_), b = byte_at(caret_ + 1);
                text_.erase(a, b - a);
                changed();
            }
            break;
        case Key::Left:
            // With a selection, the arrow only collapses it to its near edge: with all of "abcde"
            // selected, Left goes to 0 and Right to 5.
            set_caret(has_selection() ? std::min(sel_from_, sel_to_) : caret_ - 1);
            break;
        case Key::Right:
            set_caret(has_selection() ? std::max(sel_from_, sel_to_) : caret_ + 1);
            break;
        case Key::Home:
            set_caret(0);
            break;
        case Key::End:
            set_caret(length());
            break;
        case Key::Return:
        case Key::KpEnter:
            text_submitted.emit(text_);
            break;
        case Key::A:
            if (!ctrl) return;  // a plain "a" comes as a text event
            select_all();
            break;
        case Key::Escape:
            return;  // left to the screen (closing a panel)
        default:
            return;
    }
    e.set_handled();
}

float LineEdit::text_offset(float content_width, float width) const {
    // Text too wide to fit starts at the left edge and is left to scrolling. Width 60 in a content
    // width of 100 starts at 20.
    if (!center_text || width >= content_width) return 0.0f;
    return (content_width - width) * 0.5f;
}

void LineEdit::on_draw(Canvas& canvas) {
    const Rect2 r({0, 0}, size());
    const char* box_name = !editable ? "read_only" : (has_focus() ? "focus" : "normal");
    auto box = get_theme_stylebox(box_name);
    if (!box) box = get_theme_stylebox("normal");
    if (box) box->draw(canvas, r);
    const Rect2 content = box ? box->content_rect(r) : r;
    auto font = get_theme_font();
    if (!font) return;
    const bool show_placeholder = text_.empty() && !placeholder.empty();
    gfx::TextStyle st = theme_text_style(
        *this, show_placeholder ? "font_placeholder_color"
                                : (editable ? "font_color" : "font_uneditable_color"));
    const std::string& shown = show_placeholder ? placeholder : text_;
    const float lh = font->line_height(st.size);
    const float top = content.center().y - lh * 0.5f;
    const float pad = (lh - (font->ascent(st.size) - font->descent(st.size))) * 0.5f;
    const float baseline = top + pad + font->ascent(st.size);
    // Scroll so that the caret stays inside the content area.
    float caret_x = font->measure(first_codepoints(text_, caret_), st.size);
    // Two units are kept for the caret: at 130 in a width of 100 the scroll is 32, which puts the
    // caret at 98.
    float scroll = std::max(caret_x - content.size.x + 2.0f, 0.0f);
    float x0 = content.pos.x - scroll + text_offset(content.size.x, font->measure(shown, st.size));
    if (has_selection() && !show_placeholder) {
        float a = font->measure(first_codepoints(text_, std::min(sel_from_, sel_to_)), st.size);
        float b = font->measure(first_codepoints(text_, std::max(sel_from_, sel_to_)), st.size);
        // Painted before the text so that the glyphs stay on top of the highlight.
        canvas.draw_rect(Rect2(x0 + a, top, b - a, lh),
                         get_theme_color("selection_color", Color(0.5f, 0.5f, 1.0f, 0.5f)));
    }
    canvas.draw_text(*font, {x0, baseline}, shown, st);
    if (has_focus() && editable) {
        float w = get_theme_constant("caret_width", 1.0f);
        canvas.draw_rect(Rect2(x0 + caret_x, top, w, lh), get_theme_color("caret_color", st.color));
    }
}

}  // namespace zibble::controls
