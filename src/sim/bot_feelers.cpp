/*
 * Ranks the feelers by the best score each could reach, which lets walk_feelers stop once no later
 * feeler can beat what it has.
 */
#include "sim/bot_feelers.h"

namespace zibble {

void order_feelers(double goal_offset, std::array<int, FEELER_COUNT>& order,
                   std::array<double, FEELER_COUNT>& bound) {
    for (int k = 0; k < FEELER_COUNT; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // For a goal_offset of 0.4, indices 2, 0, 4 and 1 lead with bounds 2.96, 2.86, 2.76 and
        // 2.68.
        bound[i] = feeler_score(FEELER_OFFSETS[i], goal_offset, 1.0);
        order[i] = k;
    }
    // Insertion sort: stable, so equal bounds keep index order.
    for (int i = 1; i < FEELER_COUNT; ++i) {
        const int k = order[static_cast<std::size_t>(i)];
        int j = i - 1;
        while (j >= 0 && bound[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])] <
                             bound[static_cast<std::size_t>(k)]) {
            order[static_cast<std::size_t>(j + 1)] = order[static_cast<std::size_t>(j)];
            --j;
        }
        order[static_cast<std::size_t>(j + 1)] = k;
    }
}

}  // namespace zibble
