#pragma once
// Choices that a list numbers from 1 (a pick list's items, a file's codes), held as a table
// of the choices in the list's order.
#include <cstddef>
#include <optional>

namespace quelvor {

// The number of a choice in its list; 0 when the list does not hold it.
template <typename Choice, size_t N>
int numberOfChoice(const Choice (&choices)[N], Choice choice) {
    for (size_t i = 0; i < N; ++i)
        if (choices[i] == choice) return static_cast<int>(i) + 1;
    return 0;
}

// The choice numbered `number`; nothing for a number outside the list.
template <typename Choice, size_t N>
std::optional<Choice> choiceNumbered(const Choice (&choices)[N], int number) {
    if (number < 1 || number > static_cast<int>(N)) return std::nullopt;
    return choices[static_cast<size_t>(number - 1)];
}

}  // namespace quelvor
