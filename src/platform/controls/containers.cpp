/*
 * Computes the minimum sizes of containers and the rectangles of their children. Sizes travel up:
 * get_minimum_size asks visible children for their combined minimum, which includes their own
 * nested children. Rectangles travel down: layout_children cuts the container's area into slots in
 * local coordinates and ends in apply_rect, which makes the child lay out its own children. Hidden
 * children count in neither direction, so hiding one closes its gap at the next layout.
 */
#include "platform/controls/containers.h"

#include <algorithm>

namespace zibble::controls {

std::vector<Control*> Container::visible_children() const {
    std::vector<Control*> out;
    // Children that are not controls are skipped, and tree order is kept, which is the order boxes
    // place them in. The pointers are borrowed from the tree, so the list is for immediate use.
    for (size_t i = 0; i < child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(child(i)); c && c->visible()) out.push_back(c);
    return out;
}

void Container::fit_child(Control& child, const Rect2& area) {
    fit_child(child, area, child.size_flags_horizontal, child.size_flags_vertical);
}

void Container::fit_child(Control& child, const Rect2& area, int hflags, int vflags) {
    Vec2 min = child.combined_minimum_size();
    // Works on one axis at a time. Fill is tested first and wins over the shrink flags; with none
    // of the three set, the child sits at the start with its minimum length.
    auto place = [](int flags, float start, float avail, float need, float& pos, float& len) {
        if (flags & kSizeFill) {
            pos = start;
            // A slot smaller than the minimum is overrun rather than squeezing the child.
            len = std::max(avail, need);
        } else if (flags & kSizeShrinkCenter) {
            len = need;
            // Rounding down keeps the added offset whole: 101 available and 50 needed gives 25.
            // When the child is larger than the slot the offset is negative and it sticks out on
            // both sides.
            pos = start + std::floor((avail - need) * 0.5f);
        } else if (flags & kSizeShrinkEnd) {
            len = need;
            pos = start + avail - need;
        } else {
            len = need;
            pos = start;
        }
    };
    Rect2 r;
    place(hflags, area.pos.x, area.size.x, min.x, r.pos.x, r.size.x);
    place(vflags, area.pos.y, area.size.y, min.y, r.pos.y, r.size.y);
    child.apply_rect(r);
}

// ----- margin

Rect2 MarginContainer::inner() const {
    // Starts at zero, not at this control's position, because children's rectangles are relative
    // to their parent.
    return Rect2({0, 0}, size())
        .shrunk(get_theme_constant("margin_left"), get_theme_constant("margin_top"),
                get_theme_constant("margin_right"), get_theme_constant("margin_bottom"));
}

Vec2 MarginContainer::get_minimum_size() const {
    Vec2 m;
    for (Control* c : visible_children()) {
        Vec2 cm = c->combined_minimum_size();
        // The children share one area, so the largest on each axis counts, not the sum: 40 by 10
        // and 20 by 30 need 40 by 30.
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m + Vec2{get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                    get_theme_constant("margin_top") + get_theme_constant("margin_bottom")};
}

void MarginContainer::layout_children() {
    Rect2 in = inner();
    for (Control* c : visible_children())
        fit_child(*c, in);
}

// ----- panels

Vec2 PanelContainer::get_minimum_size() const {
    Vec2 m;
    for (Control* c : visible_children()) {
        Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    if (auto box = get_theme_stylebox("panel")) m += box->minimum_size();
    return m;
}

void PanelContainer::layout_children() {
    Rect2 area({0, 0}, size());
    // Without a "panel" box the children get the whole rectangle, just as get_minimum_size then
    // adds nothing.
    if (auto box = get_theme_stylebox("panel")) area = box->content_rect(area);
    for (Control* c : visible_children())
        fit_child(*c, area);
}

void PanelContainer::on_draw(Canvas& canvas) {
    if (auto box = get_theme_stylebox("panel")) box->draw(canvas, Rect2({0, 0}, size()));
}

void Panel::on_draw(Canvas& canvas) {
    if (auto box = get_theme_stylebox("panel")) box->draw(canvas, Rect2({0, 0}, size()));
}

// ----- boxes

void BoxContainer::theme_types(std::vector<std::string>& out) const {
    // The base adds the variation and the row or column type first, so a theme can style those
    // apart and leave shared values under "BoxContainer", which is tried last.
    Container::theme_types(out);
    out.push_back("BoxContainer");
}

Vec2 BoxContainer::get_minimum_size() const {
    const float sep = get_theme_constant("separation");
    Vec2 m;
    int n = 0;
    for (Control* c : visible_children()) {
        Vec2 cm = c->combined_minimum_size();
        if (vertical_) {
            m.y += cm.y;
            m.x = std::max(m.x, cm.x);
        } else {
            m.x += cm.x;
            m.y = std::max(m.y, cm.y);
        }
        ++n;
    }
    // Separation lies only between children: lengths 10, 20 and 30 with a separation of 4 need 68.
    if (n > 1) (vertical_ ? m.y : m.x) += sep * static_cast<float>(n - 1);
    return m;
}

void BoxContainer::layout_children() {
    const std::vector<Control*> kids = visible_children();
    // Also protects the size() - 1 below, which would wrap around to a huge unsigned value for an
    // empty list.
    if (kids.empty()) return;
    const float sep = get_theme_constant("separation");
    const float avail = vertical_ ? size().y : size().x;
    const float cross = vertical_ ? size().x : size().y;
    std::vector<float> len(kids.size());
    float used = sep * static_cast<float>(kids.size() - 1);
    float ratio_sum = 0.0f;
    for (size_t i = 0; i < kids.size(); ++i) {
        Vec2 cm = kids[i]->combined_minimum_size();
        len[i] = vertical_ ? cm.y : cm.x;
        used += len[i];
        int flags = vertical_ ? kids[i]->size_flags_vertical : kids[i]->size_flags_horizontal;
        // A negative ratio counts as zero. If the expanding children's ratios are all zero, the
        // sum stays zero and the alignment branch places the group.
        if (flags & kSizeExpand) ratio_sum += std::max(kids[i]->stretch_ratio, 0.0f);
    }
    float extra = std::max(avail - used, 0.0f);
    float start = 0.0f;
    if (ratio_sum > 0.0f) {
        // Shared by ratio; a child that would get less than its minimum keeps
        // the minimum and leaves its ratio out, until the shares settle.
        std::vector<bool> fixed(kids.size(), false);
        // Takes off only the separations, as the minimum lengths are subtracted in each pass. With
        // space 100 and two equal ratios needing 70 and 10, the first pass offers 50 each and
        // fixes the first child at 70; the second pass gives the other 30 and nothing changes.
        float space = avail - sep * static_cast<float>(kids.size() - 1);
        for (int pass = 0; pass < 8; ++pass) {
            float fixed_len = 0.0f, ratios = 0.0f;
            for (size_t i = 0; i < kids.size(); ++i) {
                int flags =
                    vertical_ ? kids[i]->size_flags_vertical : kids[i]->size_flags_horizontal;
                if (!(flags & kSizeExpand) || fixed[i]) {
                    Vec2 cm = kids[i]->combined_minimum_size();
                    fixed_len += vertical_ ? cm.y : cm.x;
                } else {
                    ratios += std::max(kids[i]->stretch_ratio, 0.0f);
                }
            }
            bool changed = false;
            float left = std::max(space - fixed_len, 0.0f);
            for (size_t i = 0; i < kids.size(); ++i) {
                int flags =
                    vertical_ ? kids[i]->size_flags_vertical : kids[i]->size_flags_horizontal;
                if (!(flags & kSizeExpand) || fixed[i]) continue;
                Vec2 cm = kids[i]->combined_minimum_size();
                float need = vertical_ ? cm.y : cm.x;
                // The ratios can sum to zero once the children with a positive ratio are fixed;
                // the test then avoids dividing by zero.
                float share =
                    ratios > 0 ? left * std::max(kids[i]->stretch_ratio, 0.0f) / ratios : 0;
                if (share < need) {
                    fixed[i] = true;
                    changed = true;
                }
                // A child fixed in this pass gets its final length here, because later passes skip
                // it.
                len[i] = std::max(share, need);
            }
            if (!changed) break;
        }
    } else if (alignment == Alignment::Center) {
        // As extra is never negative, a group too long for the box starts at 0 and overruns the
        // far end.
        start = std::floor(extra * 0.5f);
    } else if (alignment == Alignment::End) {
        start = extra;
    }
    float at = start;
    for (size_t i = 0; i < kids.size(); ++i) {
        // Along the axis the slot is the child's; across it, its size flags decide.
        Control* c = kids[i];
        if (vertical_)
            fit_child(*c, Rect2(0, at, cross, len[i]), c->size_flags_horizontal, kSizeFill);
        else
            fit_child(*c, Rect2(at, 0, len[i], cross), kSizeFill, c->size_flags_vertical);
        at += len[i] + sep;
    }
}

// ----- centre

Vec2 CenterContainer::get_minimum_size() const {
    Vec2 m;
    for (Control* c : visible_children()) {
        Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m;
}

void CenterContainer::layout_children() {
    for (Control* c : visible_children()) {
        Vec2 cm = c->combined_minimum_size();
        // Calls apply_rect directly, so the child's size flags have no effect here. A child larger
        // than the container gets a negative position and overhangs on both sides.
        Vec2 pos{std::floor((size().x - cm.x) * 0.5f), std::floor((size().y - cm.y) * 0.5f)};
        c->apply_rect(Rect2(pos, cm));
    }
}

}  // namespace zibble::controls
