// The one reorder rule shared by the production's movie and converter lists, the authoring view's
// tiles and the preview's titles, so that all of them stay in the same order.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

// Moves the elements at `indexes`, in the order listed, so that they end up together just before
// the element that stood at `target` (at the end when `target` equals the size). The insertion
// point is `target` less the number of listed indexes below it. Elements are moved by position, so
// a list holding equal values loses none of them; an index listed twice moves once. Throws
// std::out_of_range for an index outside the list or a target past its end.
template <typename List, typename Indexes>
void moveIndexes(List& list, const Indexes& indexes, int32_t target) {
    const int64_t count = int64_t(list.size());
    if (target < 0 || target > count) throw std::out_of_range("move target outside the list");

    std::vector<bool> moving(size_t(count), false);
    std::vector<int64_t> order;
    int64_t below = 0;
    for (const auto index : indexes) {
        const int64_t position = int64_t(index);
        if (position < 0 || position >= count) throw std::out_of_range("moved index outside the list");
        if (moving[size_t(position)]) continue;
        moving[size_t(position)] = true;
        order.push_back(position);
        if (position < target) ++below;
    }

    const int64_t insertion = target - below;
    List result;
    int64_t kept = 0;
    auto appendMoved = [&] {
        for (const int64_t position : order)
            result.push_back(list[position]);
    };
    for (int64_t position = 0; position < count; ++position) {
        if (moving[size_t(position)]) continue;
        if (kept++ == insertion) appendMoved();
        result.push_back(list[position]);
    }
    if (kept <= insertion) appendMoved();
    list = std::move(result);
}
