#pragma once

namespace mirtal::test {

// The reference sections of the results store that ships with the program
// (data/ridazoVI.ini), pollutant 1 to 8 at index 0 to 7, as their texts are stored.
inline constexpr const char* kShippedNames[8] = {"пыль гипсовая",
                                                 "оксид углерода",
                                                 "оксид азота",
                                                 "пыль металлическая",
                                                 "пыль древесная",
                                                 "пыль цемента",
                                                 "абразивно-металлическая пыль",
                                                 "углеводороды"};
inline constexpr const char* kShippedPdk[8] = {"0,15", "3",   "0,06", "0,04",
                                               "0,1",  "0,1", "0,04", "1,5"};
inline constexpr const char* kShippedExponents[8] = {"1", "0,9", "1", "1", "1", "1", "1", "0,9"};
inline constexpr const char* kShippedClasses[8] = {"3", "4", "3", "3", "3", "3", "3", "4"};

}  // namespace mirtal::test
